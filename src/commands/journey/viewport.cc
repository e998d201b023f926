#include "commands/journey/viewport.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "api/usage_error.h"
#include "spec/journey_records.h"

namespace wick {
namespace {

std::optional<std::uint32_t> parse_u32(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

Result<Json> parse_viewport(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x != std::string_view::npos) {
    const auto width = parse_u32(text.substr(0, x));
    const auto height = parse_u32(text.substr(x + 1));
    if (width && height) return Json{{"height", *height}, {"width", *width}};
  }
  return usage_error("--viewport " + std::string(text) + ": expected WIDTHxHEIGHT");
}

Json viewport_to_json(const Viewport& viewport) {
  return Json{{"height", viewport.height}, {"width", viewport.width}};
}

}  // namespace wick
