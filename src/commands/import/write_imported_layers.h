// Writing imported layers into the working copy.
#pragma once

#include <filesystem>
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

// Writes the files of every layer below `root` as one batch
// (write_tree_file_batch): each file old or new at any moment, all synced
// together.
Status write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers);

// Writes each layer and its further files below the root (write_layer_files),
// then prints the report. Exit status 0.
Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers);

}  // namespace wick
