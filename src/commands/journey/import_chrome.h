// `journey import-chrome`: a Chrome Recorder recording converted into a
// journey file of the working copy (or of the current directory outside
// one), with the import's warnings.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "commands/journey/journey_family.h"
#include "core/error.h"
#include "core/json.h"
#include "core/selector.h"

namespace wick {

struct CommandContext;
struct ChromeImport;

// Reads and parses the recording, converts it, writes the file (replacing
// one that is there) and reports it. Nothing is written when an earlier
// step fails; only a bad --selector is a usage error.
Result<int> run_journey_import_chrome(const CommandContext& ctx, const JourneyImportChrome& command);

// The selector's object form, when there is one.
std::optional<Json> selector_option_json(const std::optional<Selector>& selector);

// The owner given, or the placeholder "unowned".
std::string owner_or_unowned(const std::optional<std::string>& owner);

// The owner warning first when no owner was given, then the import's own
// warnings, then one per literal typed value.
std::vector<std::string> import_chrome_warnings(const ChromeImport& import, bool owner_given);

}  // namespace wick
