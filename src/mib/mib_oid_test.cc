#include "mib/mib_oid.h"

#include <gtest/gtest.h>

#include "mib/mib_reader.h"

namespace wick {
namespace {

std::optional<std::string> oid_of(const MibParseResult& r, std::string_view name) {
  for (const MibObject& o : r.objects) {
    if (o.name == name) return o.oid;
  }
  return std::nullopt;
}

bool unresolved(const MibParseResult& r, std::string_view name) {
  for (const UnresolvedObject& u : r.unresolved) {
    if (u.name == name) return true;
  }
  return false;
}

MibParseResult parse_text(const std::string& text) {
  const std::vector<MibSource> sources = {{"m", text}};
  return parse_mib_modules(sources);
}

TEST(ResolveMibOid, RootsDefinitionsAndCycles) {
  const auto r = parse_text(
      "sysDescr OBJECT-TYPE SYNTAX DisplayString ::= { system 1 }\n"
      "internet OBJECT IDENTIFIER ::= { dod 1 }\n"
      "mine OBJECT IDENTIFIER ::= { internet 7 }\n"
      "bare OBJECT IDENTIFIER ::= { 1 3 6 }\n"
      "empty OBJECT IDENTIFIER ::= { }\n"
      "ping OBJECT IDENTIFIER ::= { pong 1 }\n"
      "pong OBJECT IDENTIFIER ::= { ping 1 }\n");
  EXPECT_EQ(oid_of(r, "sysDescr"), "1.3.6.1.2.1.1.1");
  EXPECT_EQ(oid_of(r, "internet"), "1.3.6.1");
  EXPECT_EQ(oid_of(r, "mine"), "1.3.6.1.7");
  EXPECT_EQ(oid_of(r, "bare"), "1.3.6");
  EXPECT_EQ(oid_of(r, "empty"), "");
  EXPECT_TRUE(unresolved(r, "ping"));
  EXPECT_TRUE(unresolved(r, "pong"));
}

// 65 definitions above a root: read from the top, every name resolves through
// the memo; read from the bottom, the chain is longer than the bound and every
// name on it stays unresolved.
TEST(ResolveMibOid, DepthBoundDependsOnReadingOrder) {
  std::vector<std::string> lines;
  lines.push_back("n0 OBJECT IDENTIFIER ::= { iso 1 }\n");
  for (int i = 1; i < 65; ++i) {
    lines.push_back("n" + std::to_string(i) + " OBJECT IDENTIFIER ::= { n" + std::to_string(i - 1) + " 1 }\n");
  }
  std::string top_first;
  for (const auto& l : lines) top_first += l;
  std::string bottom_first;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) bottom_first += *it;

  const auto top = parse_text(top_first);
  EXPECT_EQ(top.objects.size(), 65u);
  EXPECT_TRUE(top.unresolved.empty());

  const auto bottom = parse_text(bottom_first);
  EXPECT_TRUE(bottom.objects.empty());
  EXPECT_EQ(bottom.unresolved.size(), 65u);
}

TEST(ResolveMibOid, LaterDefinitionDecidesForBoth) {
  const std::vector<MibSource> sources = {{"a", "A DEFINITIONS ::= BEGIN x OBJECT IDENTIFIER ::= { iso 1 }"},
                                          {"b", "B DEFINITIONS ::= BEGIN x OBJECT IDENTIFIER ::= { iso 2 }"}};
  const auto r = parse_mib_modules(sources);
  ASSERT_EQ(r.objects.size(), 2u);
  EXPECT_EQ(r.objects[0].oid, "1.2");
  EXPECT_EQ(r.objects[1].oid, "1.2");
  EXPECT_EQ(r.objects[0].module, "A");
  EXPECT_EQ(r.objects[1].module, "B");
}

}  // namespace
}  // namespace wick
