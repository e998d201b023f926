/*
 * Converts a viewport to JSON from option text or from a stored record, with the same two members
 * either way.
 */
#include "commands/journey/viewport.h"

#include <string>

#include "core/decimal_u32.h"
#include "core/json.h"
#include "grammar/usage_error.h"
#include "spec/journey_records.h"

namespace wick {

Result<Json> parse_viewport(std::string_view text) {
  const std::size_t x = text.find_first_of("xX");
  if (x != std::string_view::npos) {
    // In "1x2x3" the right side is "2x3", which is no decimal, so a second x ends in the usage
    // error.
    const auto width = parse_decimal_u32(text.substr(0, x));
    const auto height = parse_decimal_u32(text.substr(x + 1));
    if (width && height) return Json{{"height", *height}, {"width", *width}};
  }
  return usage_error("--viewport " + std::string(text) + ": expected WIDTHxHEIGHT");
}

Json viewport_to_json(const Viewport& viewport) { return Json{{"height", viewport.height}, {"width", viewport.width}}; }

}  // namespace wick
