// Duration texts of spec documents: 1h30m, 250ms, 1.5s.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/error.h"

namespace wick {

struct Duration {
  std::uint64_t seconds = 0;
  std::uint32_t nanos = 0;  // 0 to 999,999,999

  bool operator==(const Duration&) const = default;
};

// 100 years of 365 days, the longest duration accepted.
inline constexpr std::uint64_t kMaxDurationSeconds = 3'153'600'000;

// Components of a number and a unit (ns, us, µs, ms, s, m, h, d), nothing
// between them; white space at both ends ignored; "0" alone is zero.
Result<Duration> parse_duration(std::string_view text);

}  // namespace wick
