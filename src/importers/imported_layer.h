// The imported-layer writer: every importer's layers become Layer documents
// here, are written as TOML and checked like any spec file. Findings of the
// check become notes; a value TOML cannot hold, or one the reader of spec
// files refuses, stops a layer.
#pragma once

#include <string>
#include <string_view>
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
// for a finding of the whole file). Each null left out, or written as an
// empty table, adds the note "{source}: {key path} is null; {what}" before
// them (`source` empty: the path).
//
// What the reader of spec files refuses is no note but a LayerRefused
// failure, "{path} would not pass the spec file check: {key path}:
// {message}; ..." naming every value it refuses (dates and times, nan and
// infinities, strings past the string limit, nesting past the depth
// limit), then the key and size limits, followed by `over_limit_advice`
// when one of those two is passed. The size is checked before the text is
// read back, and before it is made when the least text the document can
// have passes it: its keys, its strings with their quotes, a character for
// every other value and for every separator. Any other failure is the
// conversion's text, or that of a written text that is not UTF-8 or does
// not read back (plain Error; callers wrap it as NotToml).
Result<RenderedFile> render_imported_file(std::string path, Json document, std::vector<std::string>& notes,
                                          std::string_view source = {}, std::string_view over_limit_advice = {});

// The Layer document of the parts under the options, rendered and checked.
Result<ImportedLayer> build_imported_layer(LayerParts parts, const ImportOptions& options);

// A LayerRefused failure of a file that the import of `source` made, as the
// user sees it: "refusing to import {source}: {its text}".
Error refused_import(std::string_view source, const LayerRefused& refused);

// build_imported_layer with its failure as a NotToml error whose text begins
// with the parts' source; a LayerRefused failure as refused_import gives it.
Result<ImportedLayer> build_imported_layer_or_not_toml(LayerParts parts, const ImportOptions& options);

}  // namespace wick
