/*
 * Checks both readings on one parsed record, then on a string and an array, where the member
 * counts as absent instead of failing.
 */
#include "output/member_text.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(MemberText, StringsAndJsonTexts) {
  const Json record = Json::parse(R"({"n": 12, "s": "x", "t": true, "o": {"b": 1, "a": "é"}})");
  EXPECT_EQ(member_string(record, "s"), "x");
  EXPECT_EQ(member_string(record, "n"), "");
  EXPECT_EQ(member_string(record, "missing"), "");
  EXPECT_EQ(member_string(Json("s"), "s"), "");
  // One line, whatever the reply holds.
  EXPECT_EQ(member_string(Json{{"s", "ok\nerror: forged"}}, "s"), "ok\\nerror: forged");
  EXPECT_EQ(member_json_text(record, "n"), "12");
  EXPECT_EQ(member_json_text(record, "s"), "\"x\"");
  // Parsed as b, a but written in key order; the é stays as UTF-8, not as an escape.
  EXPECT_EQ(member_json_text(record, "o"), R"({"a":"é","b":1})");
  EXPECT_EQ(member_json_text(record, "missing"), "null");
  EXPECT_EQ(member_json_text(Json::array({1}), "n"), "null");
}

}  // namespace
}  // namespace wick
