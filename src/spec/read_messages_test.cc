/*
 * Compares the returned strings, and the `to_string()` text of the returned errors, with literals,
 * so a changed space, backtick or escape fails here. Two tables cover the descriptions of floats
 * and of JSON values; the last test fills each template once or more. The descriptions are the
 * inputs of the templates: `invalid_type` describes its JSON argument itself, while
 * `invalid_value` takes text that is already described.
 */
#include "spec/read_messages.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// The pairs around the limits matter most: 0.00001 stays plain but 0.000001 becomes 1e-6, and 1e15
// stays plain but 1e16 becomes 1e+16. Whole numbers keep ".0", so 2.0 can't be mistaken for an
// integer, and negative zero keeps its sign.
TEST(DescribeFloat, FollowsTheNumberRule) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1.5, "1.5"},
      {2.0, "2.0"},
      {250.0, "250.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {0.00001, "0.00001"},
      {0.00012, "0.00012"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {1e15, "1000000000000000.0"},
      {1.5e15, "1500000000000000.0"},
      {1e16, "1e+16"},
      {2.5e300, "2.5e+300"},
      {123456.789, "123456.789"},
      {0.1, "0.1"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::nan(""), "NaN"},
  };
  // Comparing text rather than numbers lets the NaN row pass, since NaN is unequal to itself, and
  // tells -0.0 from 0.0.
  for (const Case& c : cases) EXPECT_EQ(describe_float(c.value), c.text) << c.text;
}

// 18446744073709551615 is 2^64-1, which no signed 64-bit integer holds, so unsigned values need
// their own path to the text. The combining accent U+0301 is escaped because it would merge with
// the letter before it, while the single-character form of é is printed unchanged.
TEST(DescribeValue, NamesEachKind) {
  struct Case {
    Json value;
    const char* text;
  } cases[] = {
      {Json(), "null"},
      {Json(true), "boolean `true`"},
      {Json(false), "boolean `false`"},
      {Json::parse("5"), "integer `5`"},
      {Json::parse("-3"), "integer `-3`"},
      {Json(std::int64_t{4}), "integer `4`"},
      {Json::parse("18446744073709551615"), "integer `18446744073709551615`"},
      {Json(2.0), "floating point `2.0`"},
      {Json(1e16), "floating point `1e+16`"},
      {Json("ab"), "string \"ab\""},
      {Json("a\"b\\c"), "string \"a\\\"b\\\\c\""},
      {Json("line\nfeed\ttab"), "string \"line\\nfeed\\ttab\""},
      {Json("e\xcc\x81"), "string \"e\\u{301}\""},
      {Json("caf\xc3\xa9"), "string \"caf\xc3\xa9\""},
      {Json::array(), "sequence"},
      {Json::object(), "map"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe_value(c.value), c.text) << c.text;
}

// The list of allowed names has three shapes: one name stands alone, two are joined by "or", and
// longer lists follow "one of" with commas.
TEST(Messages, FillTheTemplates) {
  std::string_view one[] = {"teams"};
  std::string_view two[] = {"fail", "warn"};
  std::string_view four[] = {"enabled", "maxSeconds", "maxEvents", "redact"};
  EXPECT_EQ(unknown_field("team", one).to_string(), "unknown field `team`, expected `teams`");
  EXPECT_EQ(unknown_field("error", two).to_string(), "unknown field `error`, expected `fail` or `warn`");
  EXPECT_EQ(unknown_field("MaxSeconds", four).to_string(),
            "unknown field `MaxSeconds`, expected one of `enabled`, `maxSeconds`, `maxEvents`, "
            "`redact`");
  // An empty key still gets its pair of backticks, so the message shows that a key was there.
  EXPECT_EQ(unknown_field("", one).to_string(), "unknown field ``, expected `teams`");
  EXPECT_EQ(unknown_variant("High", two).to_string(), "unknown variant `High`, expected `fail` or `warn`");
  EXPECT_EQ(missing_field("source").to_string(), "missing field `source`");
  EXPECT_EQ(invalid_type(Json("30s"), "struct Heartbeat").to_string(),
            "invalid type: string \"30s\", expected struct Heartbeat");
  EXPECT_EQ(invalid_value("integer `-1`", "u32").to_string(), "invalid value: integer `-1`, expected u32");
  EXPECT_EQ(invalid_length(5, struct_length_text("Targets", 6)).to_string(),
            "invalid length 5, expected struct Targets with 6 elements");
  EXPECT_EQ(struct_length_text("HostsSource", 1), "struct HostsSource with 1 element");
  EXPECT_EQ(too_many_elements(7).to_string(), "invalid length 7, expected fewer elements in array");
}

}  // namespace
}  // namespace wick
