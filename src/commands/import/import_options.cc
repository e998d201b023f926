#include "commands/import/import_options.h"

#include "api/usage_error.h"
#include "core/json.h"
#include "core/selector.h"
#include "core/unicode.h"

namespace wick {

Error usage_error_from_message(std::string message) { return Error(UsageError(std::move(message))); }

Error invalid_selector_error(std::string_view parser_message) {
  return usage_error_from_message("invalid selector: " + std::string(parser_message));
}

Result<ImportOptions> build_import_options(std::string owner, const std::optional<std::string>& selector,
                                           std::int64_t precedence, std::string prefix) {
  ImportOptions options;
  if (selector) {
    auto parsed = parse_label_selector(*selector);
    if (!parsed) return invalid_selector_error(parsed.error().to_string());
    options.selector = label_selector_to_json(*parsed);
  }
  options.owner = std::move(owner);
  options.prefix = std::move(prefix);
  options.precedence = precedence;
  return options;
}

Result<std::map<std::string, std::string>> parse_fact_values(const std::vector<std::string>& values) {
  std::map<std::string, std::string> facts;
  for (const std::string& value : values) {
    std::size_t eq = value.find('=');
    if (eq == std::string::npos) return Error("--fact " + value + ": expected VAR=LABEL");
    facts[std::string(trim(std::string_view(value).substr(0, eq)))] =
        std::string(trim(std::string_view(value).substr(eq + 1)));
  }
  return facts;
}

}  // namespace wick
