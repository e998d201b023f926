// What `mib` prints: the warnings about objects under undefined parents,
// then the objects (or the Telegraf options) as a table or as JSON.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"

namespace wick {

struct CommandContext;
struct MibParseResult;
struct MibSelection;

// One "unresolved: ..." line on standard error per unresolved object, then
// in JSON mode {modules, objects, unresolved[, telegraf]}, else the Telegraf
// text when given (nothing when it is empty), else the table NAME, OID,
// KIND, SYNTAX, ACCESS, UNITS with empty cells where an object has no
// SYNTAX, access or units.
Status render_mib(const CommandContext& ctx, const MibParseResult& result, const MibSelection& selection,
                  const std::optional<std::string>& telegraf);

}  // namespace wick
