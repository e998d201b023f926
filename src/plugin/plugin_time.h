// The request time of a plug-in run: reading and writing RFC 3339 texts, and
// the instant the sandbox's wall clock answers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// An instant in UTC: seconds since 1970-01-01T00:00:00Z (negative before it)
// and the nanoseconds past that second (0 to 999,999,999).
struct UtcTime {
  std::int64_t seconds = 0;
  std::uint32_t nanos = 0;

  friend bool operator==(const UtcTime&, const UtcTime&) = default;
};

// Whole seconds and nanoseconds since the Unix epoch.
struct EpochDuration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;

  friend bool operator==(const EpochDuration&, const EpochDuration&) = default;
};

UtcTime utc_now();

// Reads an RFC 3339 date-time ("T", "t" or a blank between date and time,
// "Z" or an offset up to 23:59). Fails with InvalidRequest
// "default_time {text}: {reason}".
Result<UtcTime> parse_default_time(std::string_view text);

// "2024-05-01T12:00:00Z", with 3, 6 or 9 fraction digits when the
// nanoseconds need them.
std::string format_rfc3339(UtcTime time);

// The duration since the Unix epoch; zero for an instant before it.
EpochDuration time_since_epoch(UtcTime time);

}  // namespace wick
