// The import report: what each imported layer became in the working copy.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "importers/import_types.h"

namespace wick {

struct CommandContext;

// One object per layer: files (paths), instances, path, secrets, source,
// warnings.
std::vector<Json> imported_layers_json(const std::vector<ImportedLayer>& layers);

// The "{source} → {path} ({n} instance(s))" report with "  + {file}" and
// "  warning: {}" lines.
std::string imported_layers_text(const std::vector<ImportedLayer>& layers);

// {"items": imported_layers_json} in JSON mode, else imported_layers_text.
Status render_imported_layers(const CommandContext& ctx, const std::vector<ImportedLayer>& layers);

}  // namespace wick
