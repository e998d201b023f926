// The import report: what each imported layer became in the working copy.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "importers/import_types.h"

namespace wick {

struct CommandContext;

// One object per layer: files (paths), instances, path, replaces (the
// layer's paths among `replaced`), secrets, source, warnings.
std::vector<Json> imported_layers_json(const std::vector<ImportedLayer>& layers,
                                       const std::set<std::string>& replaced = {});

// The "{source} → {path} ({n} instance(s))" report with "  + {file}",
// "  replaces {path}" (for the layer's paths among `replaced`, files the
// base revision keeps) and "  warning: {}" lines, each name and warning
// escaped on its line (terminal_text).
std::string imported_layers_text(const std::vector<ImportedLayer>& layers, const std::set<std::string>& replaced = {});

// "  removes {path}" for each of `removed`, the files of an earlier import
// of the same source that this one writes no longer, each escaped: laid
// out as the "  replaces" lines are.
std::string removed_files_text(const std::set<std::string>& removed);

// {"items": imported_layers_json, "removes": [paths]} in JSON mode, else
// imported_layers_text followed by removed_files_text.
Status render_imported_layers(const CommandContext& ctx, const std::vector<ImportedLayer>& layers,
                              const std::set<std::string>& replaced = {}, const std::set<std::string>& removed = {});

}  // namespace wick
