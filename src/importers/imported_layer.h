// The imported-layer writer: every importer's layers become Layer documents
// here, are written as TOML and checked like any spec file. Findings of the
// check become notes; only a value TOML cannot hold stops a layer.
#pragma once

#include <string>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "importers/import_types.h"

namespace wick {

struct RenderedFile {
  std::string path;
  std::string content;
};

// The document as TOML, nulls left out of objects and arrays (an array item
// that is an object of one null member keeps that member as an empty
// object), checked as the spec file at `path`: the canonical
// text when the check passes, else the plain TOML text with one note
// "{key path}: {message}" per finding appended to `notes` ("{path}: {message}"
// for a finding of the whole file). Each null item left out of a list adds
// the note "{path}: {key path}[{index}] is null; left out" before them. A
// failure is the conversion's text (plain Error; callers wrap it as NotToml).
Result<RenderedFile> render_imported_file(std::string path, Json document,
                                          std::vector<std::string>& notes);

// The Layer document of the parts under the options, rendered and checked.
Result<ImportedLayer> build_imported_layer(LayerParts parts, const ImportOptions& options);

// build_imported_layer with its failure as a NotToml error.
Result<ImportedLayer> build_imported_layer_or_not_toml(LayerParts parts, const ImportOptions& options);

}  // namespace wick
