/*
 * Checks number formatting against a table of expected texts, from the 64-bit integer limits to
 * floats on both sides of each switch between fixed and exponent notation.
 */
#include "importers/ruby_number_text.h"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// Each row is what Ruby's Integer#to_s or Float#to_s prints for the value.
TEST(RubyNumberText, AsRubyWritesNumbers) {
  struct Case {
    // The literal's type picks the path: 1000.0 is formatted as a float, while 1000 would be
    // dumped as an integer.
    Json number;
    const char* want;
  };
  // 0.0001 has its point at -3, above the cutoff of -4, and stays fixed; 0.00001 lands on -4 and
  // takes an exponent.
  const Case cases[] = {
      {Json(8), "8"},
      {Json(-5), "-5"},
      {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Json(0.0), "0.0"},
      {Json(-0.0), "-0.0"},
      {Json(1.5), "1.5"},
      {Json(1000.0), "1000.0"},
      {Json(-2.25), "-2.25"},
      {Json(0.1), "0.1"},
      {Json(0.0001), "0.0001"},
      {Json(0.00001), "1.0e-05"},
      {Json(0.000123), "0.000123"},
      {Json(0.0000123), "1.23e-05"},
      {Json(100000000000000.0), "100000000000000.0"},    // 15 digits before the point
      {Json(1000000000000000.0), "1.0e+15"},             // 16
      {Json(1234567890123456.7), "1234567890123456.8"},  // digits after the point: fixed
      {Json(123456789012345678.0), "1.2345678901234568e+17"},
      {Json(1e100), "1.0e+100"},
      {Json(5e-324), "5.0e-324"},
      {Json(1.7976931348623157e308), "1.7976931348623157e+308"},
  };
  // Comparing text tells -0.0 from 0.0, which are equal as numbers.
  for (const Case& c : cases) EXPECT_EQ(ruby_number_text(c.number), c.want) << c.number.dump();
}

}  // namespace
}  // namespace wick
