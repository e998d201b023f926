/*
 * Checks the scalar readers and the copier of arbitrary JSON at their edges: the largest accepted
 * integers, the first refused ones, values of the wrong kind and excessive nesting. Most cases
 * start from JSON text or a built value and go through the generic reading helpers;
 * value_to_opt_string and the u32 range check are called directly.
 */
#include "spec/value_readers.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/record_reader.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::read_ok;
using testing::read_outcome;

using testing::expect_read_outcomes;

// Two kinds of refusal are kept apart: an integer outside the range is an invalid value, while a
// float is an invalid type even when whole, as with 1.0.
TEST(ScalarReaders, UnsignedIntegersKeepTheirRange) {
  expect_read_outcomes<std::uint32_t>({
      {"largest", "4294967295", "ok"},
      {"zero", "0", "ok"},
      {"one past", "4294967296", "invalid value: integer `4294967296`, expected u32"},
      {"negative", "-1", "invalid value: integer `-1`, expected u32"},
      {"whole float", "1.0", "invalid type: floating point `1.0`, expected u32"},
      {"fraction", "2.5", "invalid type: floating point `2.5`, expected u32"},
      {"string", "\"5\"", "invalid type: string \"5\", expected u32"},
      {"null", "null", "invalid type: null, expected u32"},
  });
  expect_read_outcomes<std::uint16_t>({
      {"largest", "65535", "ok"},
      {"one past", "65536", "invalid value: integer `65536`, expected u16"},
      {"negative", "-7", "invalid value: integer `-7`, expected u16"},
      {"float", "3.0", "invalid type: floating point `3.0`, expected u16"},
      {"bool", "true", "invalid type: boolean `true`, expected u16"},
  });
  // An "ok" outcome shows only acceptance; these lines also check that the largest values arrive
  // without truncation.
  EXPECT_EQ(read_ok<std::uint32_t>("4294967295"), 4294967295u);
  EXPECT_EQ(read_ok<std::uint16_t>("65535"), 65535);
}

// The parser stores 12 in unsigned form, so a number built from std::int64_t is needed to reach
// the accepting path of the signed branch.
TEST(ScalarReaders, SignedJsonIntegersCountAsNonNegative) {
  // Values built in code hold non-negative integers in the signed form.
  auto n = deserialize_spec_value<std::uint32_t>(Json(std::int64_t{12}));
  ASSERT_TRUE(n);
  EXPECT_EQ(*n, 12u);
}

TEST(ScalarReaders, TextFlagAndNumber) {
  expect_read_outcomes<std::string>({
      {"empty string", "\"\"", "ok"},
      {"integer", "5", "invalid type: integer `5`, expected a string"},
      {"null", "null", "invalid type: null, expected a string"},
  });
  // Nothing is coerced: neither 1 nor the text "true" counts as a flag.
  expect_read_outcomes<bool>({
      {"true", "true", "ok"},
      {"string true", "\"true\"", "invalid type: string \"true\", expected a boolean"},
      {"number one", "1", "invalid type: integer `1`, expected a boolean"},
      {"null", "null", "invalid type: null, expected a boolean"},
  });
  expect_read_outcomes<double>({
      {"string", "\"1.5\"", "invalid type: string \"1.5\", expected f64"},
  });
  // One number for each stored form: unsigned, signed and floating point.
  EXPECT_EQ(read_ok<double>("3"), 3.0);
  EXPECT_EQ(read_ok<double>("-2"), -2.0);
  EXPECT_EQ(read_ok<double>("0.25"), 0.25);
}

TEST(AnyJsonValue, CopiesEveryKindExactly) {
  const char* text = R"([1, -2, 2.0, [3, {}], {"b": null, "a": "x"}, true])";
  Json value = read_ok<Json>(text);
  EXPECT_EQ(value, Json::parse(text));
  // Equality alone would let 2.0 pass as 2, so the number kinds are checked separately.
  EXPECT_TRUE(value[0].is_number_unsigned());
  EXPECT_TRUE(value[1].is_number_integer());
  EXPECT_TRUE(value[2].is_number_float());
  EXPECT_EQ(read_ok<Json>("null"), Json());
}

// The loop wraps an empty array 2000 times, giving 2001 nested arrays, and the reader must return
// an error instead of recursing to the bottom.
TEST(AnyJsonValue, RefusesNestingBeyondTheBoundWithoutOverflow) {
  Json deep = Json::array();
  for (int i = 0; i < 2000; ++i) deep = Json::array({std::move(deep)});
  auto result = deserialize_spec_value<Json>(std::move(deep));
  ASSERT_FALSE(result);
  // Looks for the phrase only, so a path or other text around it does not matter.
  EXPECT_NE(result.error().to_string().find("recursion limit exceeded"), std::string::npos);

  // 101 nested arrays must still be read, which keeps the bound from being set too low.
  Json shallow = Json::array();
  for (int i = 0; i < 100; ++i) shallow = Json::array({std::move(shallow)});
  EXPECT_TRUE(deserialize_spec_value<Json>(shallow));
}

TEST(ValueToOptString, TextNullOrRefusal) {
  auto text = value_to_opt_string(Json("a"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "a");
  auto absent = value_to_opt_string(Json());
  // The first check is on the result, the second on the optional within it.
  ASSERT_TRUE(absent);
  EXPECT_FALSE(absent->has_value());
  auto refused = value_to_opt_string(Json(3));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().to_string(), "invalid type: integer `3`, expected a string");
}

// Calls the range check without a surrounding record, so the path must come from the given
// position alone. 5000000000 fits 64 bits but exceeds 4294967295, which makes it an invalid value
// and not an invalid type.
TEST(RangeChecks, RecordThePathOfTheNumber) {
  ReadPosition root = ReadPosition::root();
  ReadPosition max = root.member("max");
  PathRecorder recorder;
  auto n = deserialize_u32_value(Json::parse("5000000000"), max, recorder);
  ASSERT_FALSE(n);
  EXPECT_EQ(n.error().to_string(), "invalid value: integer `5000000000`, expected u32");
  EXPECT_EQ(format_error_path(recorder.take_path()), "max");
}

}  // namespace
}  // namespace wick
