/*
 * Checks that the kinds, their numbers and their names agree in both directions, and that parsing
 * refuses every near miss tried with an error quoting the text.
 */
#include "core/spec_kind.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(SpecKind, NamesRoundTripInOrder) {
  const char* names[] = {"Layer",         "Route",          "Secret",   "Journey",   "Usage",    "Workload",
                         "RolloutPolicy", "ApprovalPolicy", "Settings", "Placement", "Template", "Targets"};
  for (std::size_t i = 0; i < kSpecKinds.size(); ++i) {
    // fmt_spec_kind uses the enumerator's number as an index into its name table, so the enum,
    // kSpecKinds and the names must keep one order.
    EXPECT_EQ(static_cast<std::size_t>(kSpecKinds[i]), i);
    EXPECT_EQ(fmt_spec_kind(kSpecKinds[i]), names[i]);
    auto parsed = parse_spec_kind(names[i]);
    ASSERT_TRUE(parsed.ok()) << names[i];
    EXPECT_EQ(*parsed, kSpecKinds[i]);
  }
  // A literal number, so that reordering the enum and both lists together still fails here.
  EXPECT_EQ(static_cast<int>(*parse_spec_kind("ApprovalPolicy")), 7);
}

TEST(SpecKind, OnlyExactNamesParse) {
  // Wrong case, a leading space, an empty text and an extra letter: nothing is trimmed or folded.
  for (const char* text : {"Approvalpolicy", "layer", " Layer", "", "Layers"}) {
    auto parsed = parse_spec_kind(text);
    ASSERT_FALSE(parsed.ok()) << text;
    EXPECT_EQ(parsed.error().to_string(), std::string("unknown SpecKind \"") + text + "\"");
  }
}

// The text comes from a file: control bytes and escape sequences must not
// reach the terminal raw.
TEST(SpecKind, UnknownNameIsQuoted) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"\x1b[2JLayer", "unknown SpecKind \"\\u{1b}[2JLayer\""},
      {"La\"yer\n", "unknown SpecKind \"La\\\"yer\\n\""},
      {"Layer\u200b", "unknown SpecKind \"Layer\\u{200b}\""},
  };
  for (const auto& c : cases) {
    auto parsed = parse_spec_kind(c.text);
    ASSERT_FALSE(parsed.ok()) << c.text;
    EXPECT_EQ(parsed.error().to_string(), c.message);
  }
}

}  // namespace
}  // namespace wick
