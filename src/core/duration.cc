#include "core/duration.h"

#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

struct Unit {
  std::string_view text;
  double seconds;
};

constexpr std::array<Unit, 8> kUnits = {{
    {"ns", 1e-9},
    {"us", 1e-6},
    {"\u00b5s", 1e-6},
    {"ms", 1e-3},
    {"s", 1},
    {"m", 60},
    {"h", 3600},
    {"d", 86400},
}};

bool is_number_char(char c) { return is_ascii_digit(c) || c == '.'; }

// A run of digits with at most one '.', read as the nearest double.
std::optional<double> read_number(std::string_view run) {
  std::size_t dot = run.find('.');
  if (run.find_first_of("0123456789") == std::string_view::npos ||
      (dot != std::string_view::npos && run.find('.', dot + 1) != std::string_view::npos)) {
    return std::nullopt;
  }
  double value = 0;
  auto [ptr, ec] = std::from_chars(run.data(), run.data() + run.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large when the whole part holds a non-zero digit, too small otherwise.
    std::string_view whole = run.substr(0, dot);
    bool large = whole.find_first_not_of('0') != std::string_view::npos;
    return large ? HUGE_VAL : 0.0;
  }
  return value;
}

// Seconds as whole seconds and nanoseconds, the nanoseconds rounded to the
// nearest, ties to even. Works on the exact binary value of `total`: a double
// multiplied by 10^9 in double precision would round a second time.
Duration to_duration(double total) {
  int exponent = 0;
  double fraction = std::frexp(total, &exponent);  // total = fraction * 2^exponent
  auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
  int shift = 53 - exponent;  // total = mantissa / 2^shift
  unsigned __int128 scaled = static_cast<unsigned __int128>(mantissa) * 1'000'000'000u;
  unsigned __int128 nanos;
  if (total == 0) {
    nanos = 0;
  } else if (shift <= 0) {
    nanos = scaled << -shift;
  } else if (shift >= 127) {
    nanos = 0;  // below half a nanosecond
  } else {
    nanos = scaled >> shift;
    unsigned __int128 rest = scaled - (nanos << shift);
    unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
    if (rest > half || (rest == half && (nanos & 1))) ++nanos;
  }
  return Duration{static_cast<std::uint64_t>(nanos / 1'000'000'000u),
                  static_cast<std::uint32_t>(nanos % 1'000'000'000u)};
}

}  // namespace

Result<Duration> parse_duration(std::string_view input) {
  const std::string_view text = trim(input);
  const std::string whole(text);
  if (text.empty()) return Error("empty duration");
  if (text == "0") return Duration{};
  double total = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t unit_start = pos;
    while (unit_start < text.size() && is_number_char(text[unit_start])) ++unit_start;
    if (unit_start == text.size()) return Error("missing unit in " + whole);
    if (unit_start == pos) return Error("invalid duration " + whole);
    auto number = read_number(text.substr(pos, unit_start - pos));
    if (!number) return Error("invalid number in " + whole);
    pos = unit_start;
    while (pos < text.size() && !is_number_char(text[pos])) ++pos;
    std::string_view unit_text = text.substr(unit_start, pos - unit_start);
    const Unit* unit = nullptr;
    for (const Unit& u : kUnits) {
      if (u.text == unit_text) unit = &u;
    }
    if (!unit) return Error("unknown unit " + std::string(unit_text) + " in " + whole);
    total += *number * unit->seconds;
  }
  if (!std::isfinite(total) || total > static_cast<double>(kMaxDurationSeconds)) {
    return Error("duration " + whole + " exceeds 100 years");
  }
  return to_duration(total);
}

}  // namespace wick
