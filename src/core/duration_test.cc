/*
 * Checks the duration parser with two tables: texts it accepts, with the exact seconds and
 * nanoseconds, and texts it refuses, with the full message. The messages matter because they show
 * which of the parser's checks fires first.
 */
#include "core/duration.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ParseDuration, Accepts) {
  struct Case {
    std::string text;
    Duration duration;
  };
  // 0.0009765625s is 976562.5 ns and goes down to the even 976562; 0.0029296875s is 2929687.5 ns
  // and goes up to 2929688. The text with 400 zeros is too small for a double and reads as zero.
  const Case cases[] = {
      {"0", {0, 0}},
      {" \t0\u3000", {0, 0}},
      {"0s", {0, 0}},
      {"250ms", {0, 250'000'000}},
      {"1\u00b5s", {0, 1000}},
      {"1us", {0, 1000}},
      {"100ns", {0, 100}},
      {"1d", {86400, 0}},
      {"1h30m", {5400, 0}},
      {"30m1h", {5400, 0}},
      {"90m", {5400, 0}},
      {"1.5h", {5400, 0}},
      {"1s1s", {2, 0}},
      {".5s", {0, 500'000'000}},
      {"5.s", {5, 0}},
      {"007s", {7, 0}},
      {"36500d", {3'153'600'000, 0}},
      // Exact binary halves of a nanosecond round to the even neighbour.
      {"0.0009765625s", {0, 976'562}},
      {"0.0029296875s", {0, 2'929'688}},
      {"0.0000000004s", {0, 0}},
      {"0.0000000006s", {0, 1}},
      {"0." + std::string(400, '0') + "1s", {0, 0}},
  };
  for (const auto& c : cases) {
    auto got = parse_duration(c.text);
    ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().to_string();
    EXPECT_EQ(got->seconds, c.duration.seconds) << c.text;
    EXPECT_EQ(got->nanos, c.duration.nanos) << c.text;
  }
}

TEST(ParseDuration, Refuses) {
  struct Case {
    std::string text;
    std::string message;
  };
  // A missing unit is noticed before the number is read, so "1.2.3" and "1.2.3s" fail differently.
  // A unit runs up to the next digit or dot, so "1h 30m" has the unit "h " with its space. U+03BC
  // is the Greek letter, not the accepted micro sign U+00B5.
  const Case cases[] = {
      {"", "empty duration"},
      {" \u2003 ", "empty duration"},
      {"00", "missing unit in 00"},
      {"5", "missing unit in 5"},
      {" 1h30 ", "missing unit in 1h30"},
      {"1.2.3", "missing unit in 1.2.3"},
      {"1h 30m", "unknown unit h  in 1h 30m"},
      {"1H", "unknown unit H in 1H"},
      {"1w", "unknown unit w in 1w"},
      {"1\u03bcs", "unknown unit \u03bcs in 1\u03bcs"},
      {"-5s", "invalid duration -5s"},
      {"+5s", "invalid duration +5s"},
      {"s", "invalid duration s"},
      {"1.2.3s", "invalid number in 1.2.3s"},
      {".s", "invalid number in .s"},
      {"36501d", "duration 36501d exceeds 100 years"},
      {std::string(400, '9') + "s", "duration " + std::string(400, '9') + "s exceeds 100 years"},
  };
  for (const auto& c : cases) {
    auto got = parse_duration(c.text);
    ASSERT_FALSE(got.ok()) << c.text;
    EXPECT_EQ(got.error().to_string(), c.message) << c.text;
  }
}

}  // namespace
}  // namespace wick
