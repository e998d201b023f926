// The importers of `import`, one row each, in grammar (and help) order.
#pragma once

#include <span>
#include <string_view>

#include "commands/import/importer_row.h"

namespace wick {

std::span<const ImporterRow> importers();

// The importer of a subcommand, or nullptr.
const ImporterRow* find_importer(std::string_view name);

}  // namespace wick
