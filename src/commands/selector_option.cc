/*
 * Parses a given selector only to reject bad ones, then returns the original text.
 */
#include "commands/selector_option.h"

#include "output/selector_arg.h"

namespace wick {

Result<std::optional<std::string>> checked_selector(const std::optional<std::string>& text) {
  if (!text) return std::optional<std::string>();
  WICK_TRY(parse_selector_arg(*text));
  return text;
}

}  // namespace wick
