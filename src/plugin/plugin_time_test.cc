/*
 * Checks the time functions against fixed instants, most of them spellings of 2024-05-01T12:00:00Z
 * or second 1714564800. The cases cover accepted and refused texts, the choice of fraction length,
 * and instants before 1970.
 */
#include "plugin/plugin_time.h"

#include <gtest/gtest.h>

#include "plugin/plugin_error.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

// The two offset cases move in opposite directions to the same instant: 14:00 less two hours, and
// 11:30 plus thirty minutes. The twelve-digit fraction shows that digits past the ninth are cut
// off.
TEST(ParseDefaultTime, ReadsRfc3339Instants) {
  struct Case {
    const char* text;
    UtcTime want;
  } cases[] = {
      {"2024-05-01T12:00:00Z", {1714564800, 0}},
      {"2024-05-01t12:00:00z", {1714564800, 0}},
      {"2024-05-01 12:00:00Z", {1714564800, 0}},
      {"2024-05-01T14:00:00+02:00", {1714564800, 0}},
      {"2024-05-01T11:30:00-00:30", {1714564800, 0}},
      {"2024-05-01T12:00:00.25Z", {1714564800, 250'000'000}},
      {"2024-05-01T12:00:00.123456789123Z", {1714564800, 123'456'789}},
      {"1969-12-31T23:59:59Z", {-1, 0}},
      {"2024-02-29T00:00:00Z", {1709164800, 0}},
  };
  for (const Case& c : cases) {
    auto t = parse_default_time(c.text);
    ASSERT_TRUE(t.ok()) << c.text << ": " << t.error().to_string();
    EXPECT_EQ(*t, c.want) << c.text;
  }
}

// Each text has one expected reason. 29 February 2023 passes the general limit of 31 and fails
// only on the month's length, while "yesterday" is long enough for a year and so fails on its
// characters, not its length.
TEST(ParseDefaultTime, RefusalsNameTheReason) {
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {"2024-13-01T00:00:00Z", "input is out of range"},
      {"2023-02-29T00:00:00Z", "input is out of range"},
      {"2024-05-01T24:00:00Z", "input is out of range"},
      {"2024-05-01T12:00:00+24:00", "input is out of range"},
      {"2024-05-01T12:00:00+01:60", "input is out of range"},
      {"2024-05-01X12:00:00Z", "input contains invalid characters"},
      {"yesterday", "input contains invalid characters"},
      {"2024-05-01T12:00:00", "premature end of input"},
      {"2024-05-01", "premature end of input"},
      {"", "premature end of input"},
      {"2024-05-01T12:00:00Z ", "trailing input"},
      {"2024-05-01T12:00:00ZZ", "trailing input"},
  };
  for (const Case& c : cases) {
    auto t = parse_default_time(c.text);
    auto e = testing::plugin_failure(t);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->kind(), PluginError::Kind::InvalidRequest);
    // The whole message is compared, so the refused text must appear in it unchanged, even when it
    // is empty or ends in a blank.
    EXPECT_EQ(e->message(), std::string("invalid request: default_time ") + c.text + ": " + c.reason);
  }
}

// A quarter second takes three digits, not two, since fractions grow in steps of three. The last
// case needs the day and the time of day rounded down together.
TEST(FormatRfc3339, UsesTheFewestFractionDigitsThatShowTheValue) {
  struct Case {
    UtcTime time;
    const char* text;
  } cases[] = {
      {{1714564800, 0}, "2024-05-01T12:00:00Z"},
      {{1714564800, 250'000'000}, "2024-05-01T12:00:00.250Z"},
      {{1714564800, 250'500'000}, "2024-05-01T12:00:00.250500Z"},
      {{1714564800, 1}, "2024-05-01T12:00:00.000000001Z"},
      {{0, 0}, "1970-01-01T00:00:00Z"},
      {{-1, 0}, "1969-12-31T23:59:59Z"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_rfc3339(c.time), c.text);
}

TEST(TimeSinceEpoch, ClampsInstantsBefore1970ToZero) {
  EXPECT_EQ(time_since_epoch({1714564800, 7}), (EpochDuration{1714564800, 7}));
  // The nanoseconds are dropped as well, not just the seconds.
  EXPECT_EQ(time_since_epoch({-5, 900}), EpochDuration{});
}

}  // namespace
}  // namespace wick
