// The import options the subcommands build from their command lines.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/error.h"
#include "importers/import_types.h"

namespace wick {

// An error of kind UsageError carrying the message (exit status 2).
Error usage_error_from_message(std::string message);

// "invalid selector: {}" as a usage error.
Error invalid_selector_error(std::string_view parser_message);

// The selector text, when given, must parse; it is kept in object form.
Result<ImportOptions> build_import_options(std::string owner, const std::optional<std::string>& selector,
                                           std::int64_t precedence, std::string prefix);

// VAR=LABEL values split at the first "=", both sides trimmed; a later VAR
// replaces an earlier one. A value without "=" fails with
// "--fact {}: expected VAR=LABEL", the value as given.
Result<std::map<std::string, std::string>> parse_fact_values(const std::vector<std::string>& values);

}  // namespace wick
