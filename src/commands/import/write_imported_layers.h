// Writing imported layers into the working copy, and the import report.
#pragma once

#include <filesystem>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "importers/import_types.h"

namespace wick {

struct CommandContext;
struct WorkingCopy;

// Every path the layers would write, checked before the first write: each
// must stay inside the working copy (relative, no ".." segment) and no two
// may be the same.
Status check_import_paths(const std::vector<ImportedLayer>& layers);

// One object per layer: files (paths), instances, path, secrets, source,
// warnings.
std::vector<Json> imported_layers_json(const std::vector<ImportedLayer>& layers);

// The "{source} → {path} ({n} instance(s))" report with "  + {file}" and
// "  warning: {}" lines.
std::string imported_layers_text(const std::vector<ImportedLayer>& layers);

// Writes the files of every layer below `root` as one batch
// (AtomicFileBatch): each file old or new at any moment, all synced together.
// A symbolic link on the way to any of them is refused before the first
// write; a failed write gives "writing {}" with the full path.
Status write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers);

// Writes each layer and its further files atomically below the root
// (write_layer_files), then prints the report. Exit status 0.
Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers);

}  // namespace wick
