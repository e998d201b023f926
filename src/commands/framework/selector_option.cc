/*
 * Checks selector text by parsing it: checked_selector runs parse_selector_arg only for its error,
 * drops the parsed value and hands back the text as typed.
 */
#include "commands/framework/selector_option.h"

#include "grammar/usage_error.h"

namespace wick {

Result<Selector> parse_selector_arg(std::string_view text) {
  auto selector = parse_label_selector(text);
  if (!selector) return usage_error("invalid selector: " + selector.error().to_string());
  return std::move(selector).value();
}

Result<std::optional<std::string>> checked_selector(const std::optional<std::string>& text) {
  if (!text) return std::optional<std::string>();
  WICK_TRY(parse_selector_arg(*text));
  return text;
}

}  // namespace wick
