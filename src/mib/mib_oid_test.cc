/*
 * Checks OID resolution through the whole reader: MIB text goes into parse_mib_modules(), and the
 * tests look at the resolved objects and the unresolved list that come out. The first two tests
 * read a single text without a module header and cover roots, cycles and the depth bound. The last
 * one runs a table of source lists, where the order of the sources matters, and compares sorted
 * rows of module, name and OID.
 */
#include "mib/mib_oid.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "mib/mib_reader.h"

namespace wick {
namespace {

// Returns nullopt for a name without an object, which keeps a missing object apart from one whose
// OID is empty. Of several objects with the name, the first in the result's order counts.
std::optional<std::string_view> oid_of(const MibParseResult& r, std::string_view name) {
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

// The objects view the text: a literal, which outlives them.
MibParseResult parse_text(std::string_view text) {
  // The array ends with this call, but it holds only views: the objects point at the literals
  // behind them, not at the array.
  const MibSourceView sources[] = {{"m", text}};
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
  // The text does not define system, so the built-in root 1.3.6.1.2.1.1 is the parent, and the 1
  // is appended.
  EXPECT_EQ(oid_of(r, "sysDescr"), "1.3.6.1.2.1.1.1");
  // The text's own definition is used here, not the root of that name: dod gives 1.3.6 and the 1
  // completes it. The next check builds on this object.
  EXPECT_EQ(oid_of(r, "internet"), "1.3.6.1");
  EXPECT_EQ(oid_of(r, "mine"), "1.3.6.1.7");
  // A value that starts with a number has no parent, so its numbers alone form the OID.
  EXPECT_EQ(oid_of(r, "bare"), "1.3.6");
  // An empty value counts as resolved, with an empty OID; a missing object would give nullopt and
  // fail here.
  EXPECT_EQ(oid_of(r, "empty"), "");
  // Each of the two names the other as parent, so the chain runs until the depth bound stops it,
  // and the failure is passed back to both.
  EXPECT_TRUE(unresolved(r, "ping"));
  EXPECT_TRUE(unresolved(r, "pong"));
}

// 65 definitions above a root: read from the top, every name resolves through
// the memo; read from the bottom, the chain is longer than the bound and every
// name on it stays unresolved.
TEST(ResolveMibOid, DepthBoundDependsOnReadingOrder) {
  std::vector<std::string> lines;
  lines.push_back("n0 OBJECT IDENTIFIER ::= { iso 1 }\n");
  // Makes n1 to n64, each below the one before it. Starting at n64 with depth 0, n0 is reached at
  // depth 64, where its parent iso may no longer be looked up. One definition fewer would resolve.
  for (int i = 1; i < 65; ++i) {
    lines.push_back("n" + std::to_string(i) + " OBJECT IDENTIFIER ::= { n" + std::to_string(i - 1) + " 1 }\n");
  }
  std::string top_first;
  for (const auto& l : lines) top_first += l;
  std::string bottom_first;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) bottom_first += *it;

  const auto top = parse_text(top_first);
  // Each parent has been resolved before its child is read, so no chain is followed further than
  // one link.
  EXPECT_EQ(top.objects.size(), 65u);
  EXPECT_TRUE(top.unresolved.empty());

  const auto bottom = parse_text(bottom_first);
  EXPECT_TRUE(bottom.objects.empty());
  // The first definition read is n64, and its failure marks the whole chain down to n0. The mark
  // is remembered, so n0 is not tried again from depth 0, where it would succeed.
  EXPECT_EQ(bottom.unresolved.size(), 65u);
}

// Two modules define linux under their own nodes; each object of that
// name keeps its module's OID, and a module that uses the name finds the one
// its IMPORTS name.
constexpr const char* kNetSnmpTc =
    "NET-SNMP-TC DEFINITIONS ::= BEGIN\n"
    "IMPORTS enterprises FROM SNMPv2-SMI;\n"
    "netSnmp OBJECT IDENTIFIER ::= { enterprises 8072 }\n"
    "netSnmpAgentOIDs OBJECT IDENTIFIER ::= { netSnmp 3 2 }\n"
    "linux OBJECT IDENTIFIER ::= { netSnmpAgentOIDs 10 }\n"
    "END\n";
// Nothing is imported here and no source defines enterprises, so the built-in root 1.3.6.1.4.1 is
// used, which puts linux at 1.3.6.1.4.1.2021.250.10.
constexpr const char* kUcdSnmp =
    "UCD-SNMP-MIB DEFINITIONS ::= BEGIN\n"
    "ucdavis OBJECT IDENTIFIER ::= { enterprises 2021 }\n"
    "ucdSnmpAgent OBJECT IDENTIFIER ::= { ucdavis 250 }\n"
    "linux OBJECT IDENTIFIER ::= { ucdSnmpAgent 10 }\n"
    "END\n";

// Rows are sorted as text, so the expected lists need not follow the numeric OID order of the
// result. Duplicate rows stay, which the case of two definitions in one module relies on.
std::vector<std::string> oids_by_module(const MibParseResult& r) {
  std::vector<std::string> out;
  for (const MibObject& o : r.objects) {
    // Each row owns its text, because the caller's parse result may be gone by the time the rows
    // are read.
    out.push_back(std::string(o.module).append(" ").append(o.name).append(" ").append(o.oid));
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ResolveMibOid, NamesMeanTheirModulesOwnOrImportedDefinition) {
  struct Case {
    const char* name;
    // Listed in reading order, which decides what the last definition of a name is. The label
    // shows up in the rows only where the text has no module header.
    std::vector<MibSource> sources;
    std::vector<std::string> want;  // "MODULE name oid" of the objects named k*, and of linux
  };
  // The second case shows the method: linux is defined last in UCD-SNMP-MIB, yet kernel lands
  // under 1.3.6.1.4.1.8072.3.2.10 because its module imports linux from NET-SNMP-TC. Without the
  // IMPORTS, as in the fourth case, the same kernel lands under 1.3.6.1.4.1.2021.250.10.
  const Case cases[] = {
      {"each module keeps its own definition, whichever comes last",
       {{"a", kNetSnmpTc}, {"b", kUcdSnmp}},
       {"NET-SNMP-TC linux 1.3.6.1.4.1.8072.3.2.10", "UCD-SNMP-MIB linux 1.3.6.1.4.1.2021.250.10"}},
      {"an imported name comes from the module named, not from the last definition",
       {{"a", kNetSnmpTc},
        {"u",
         "USER-MIB DEFINITIONS ::= BEGIN IMPORTS linux FROM NET-SNMP-TC;"
         " kernel OBJECT IDENTIFIER ::= { linux 1 } END"},
        {"b", kUcdSnmp}},
       {"NET-SNMP-TC linux 1.3.6.1.4.1.8072.3.2.10", "UCD-SNMP-MIB linux 1.3.6.1.4.1.2021.250.10",
        "USER-MIB kernel 1.3.6.1.4.1.8072.3.2.10.1"}},
      {"the module named after FROM, over a braced value and several lists",
       {{"a", kNetSnmpTc},
        {"u",
         "USER-MIB DEFINITIONS ::= BEGIN IMPORTS ucdavis, OBJECT-TYPE FROM UCD-SNMP-MIB { iso 3 }"
         " linux FROM NET-SNMP-TC; kernel OBJECT IDENTIFIER ::= { linux 1 } END"},
        {"b", kUcdSnmp}},
       {"NET-SNMP-TC linux 1.3.6.1.4.1.8072.3.2.10", "UCD-SNMP-MIB linux 1.3.6.1.4.1.2021.250.10",
        "USER-MIB kernel 1.3.6.1.4.1.8072.3.2.10.1"}},
      {"a name neither defined nor imported: the last definition in any module",
       {{"a", kNetSnmpTc},
        {"u", "USER-MIB DEFINITIONS ::= BEGIN kernel OBJECT IDENTIFIER ::= { linux 1 } END"},
        {"b", kUcdSnmp}},
       {"NET-SNMP-TC linux 1.3.6.1.4.1.8072.3.2.10", "UCD-SNMP-MIB linux 1.3.6.1.4.1.2021.250.10",
        "USER-MIB kernel 1.3.6.1.4.1.2021.250.10.1"}},
      {"imported from a module not given: the last definition in any module",
       {{"u",
         "USER-MIB DEFINITIONS ::= BEGIN IMPORTS linux FROM ABSENT-MIB;"
         " kernel OBJECT IDENTIFIER ::= { linux 1 } END"},
        {"a", kNetSnmpTc}},
       {"NET-SNMP-TC linux 1.3.6.1.4.1.8072.3.2.10", "USER-MIB kernel 1.3.6.1.4.1.8072.3.2.10.1"}},
      {"the module's own definition wins over its imports",
       {{"a", kNetSnmpTc},
        {"u",
         "USER-MIB DEFINITIONS ::= BEGIN IMPORTS linux FROM NET-SNMP-TC;"
         " linux OBJECT IDENTIFIER ::= { iso 7 } kernel OBJECT IDENTIFIER ::= { linux 1 } END"}},
       {"NET-SNMP-TC linux 1.3.6.1.4.1.8072.3.2.10", "USER-MIB kernel 1.7.1", "USER-MIB linux 1.7"}},
      {"within one module the last definition decides for all",
       {{"u",
         "USER-MIB DEFINITIONS ::= BEGIN linux OBJECT IDENTIFIER ::= { iso 1 }"
         " kernel OBJECT IDENTIFIER ::= { linux 1 } linux OBJECT IDENTIFIER ::= { iso 2 } END"}},
       {"USER-MIB kernel 1.2.1", "USER-MIB linux 1.2", "USER-MIB linux 1.2"}},
      {"without headers, each file is a module of its own",
       {{"one", "linux OBJECT IDENTIFIER ::= { iso 1 }"},
        {"two", "linux OBJECT IDENTIFIER ::= { iso 2 } kernel OBJECT IDENTIFIER ::= { linux 5 }"},
        {"three", "linux OBJECT IDENTIFIER ::= { iso 3 }"}},
       {"one linux 1.1", "three linux 1.3", "two kernel 1.2.5", "two linux 1.2"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    for (const std::string& row : oids_by_module(parse_mib_modules(c.sources))) {
      // Drops the module name, leaving the object name, a blank and the OID.
      const std::string name = row.substr(row.find(' ') + 1);
      // The blank after linux makes the match exact, while k takes every name that begins with it.
      // The nodes that only lead to linux, such as ucdavis, are left out.
      if (name.starts_with("linux ") || name.starts_with("k")) got.push_back(row);
    }
    std::vector<std::string> want = c.want;
    // Both sides are sorted the same way, so a case may list its rows in any order.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << c.name;
  }
}

}  // namespace
}  // namespace wick
