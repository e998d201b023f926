// Writing imported layers into the working copy.
#pragma once

#include <vector>

#include "core/error.h"
#include "importers/import_types.h"

namespace wick {

struct CommandContext;
struct WorkingCopy;

// Every path the layers would write, checked before the first write: each
// must stay inside the working copy (relative, no ".." segment) and no two
// may be the same.
Status check_import_paths(const std::vector<ImportedLayer>& layers);

// Writes each layer and its further files atomically below the root, then
// prints the report. Exit status 0.
Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers);

}  // namespace wick
