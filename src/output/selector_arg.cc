/*
 * Parses a selector given as text and turns a parse failure into a prefixed usage error.
 */
#include "output/selector_arg.h"

#include "api/usage_error.h"

namespace wick {

Result<Selector> parse_selector_arg(std::string_view text) {
  auto selector = parse_label_selector(text);
  if (!selector) return usage_error("invalid selector: " + selector.error().to_string());
  return std::move(selector).value();
}

}  // namespace wick
