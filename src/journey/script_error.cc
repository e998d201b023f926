/*
 * Finds a script line in an exception's stack text by searching for the script's file name and
 * reading the digits right after it.
 */
#include "journey/script_error.h"

#include <charconv>

#include "core/text.h"

namespace wick {

std::string_view take_digits(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && is_ascii_digit(text[n])) ++n;
  return text.substr(0, n);
}

std::optional<std::uint32_t> script_error_line(std::string_view stack) {
  constexpr std::string_view kNeedle = "journey.js:";
  const auto at = stack.find(kNeedle);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view digits = take_digits(stack.substr(at + kNeedle.size()));
  std::uint32_t line = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), line);
  // 4294967296 is all digits but does not fit 32 bits, so from_chars sets ec and the result is
  // nullopt rather than a wrapped number.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return line;
}

}  // namespace wick
