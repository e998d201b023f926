// Input trees for importer tests: files written below a temporary directory.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/json_fwd.h"
#include "importers/import_types.h"

namespace wick {

// Writes each (relative path, content), making parent directories.
void write_input_tree(const std::filesystem::path& root, const std::map<std::string, std::string>& files);

// The layers' paths, in order.
std::vector<std::string> layer_paths(const std::vector<ImportedLayer>& layers);

// Every instance key of every layer, in order.
std::vector<std::string> all_instances(const std::vector<ImportedLayer>& layers);

// The `spec` table of a layer's TOML text; a test failure (and null) when
// the text does not read.
Json layer_spec(const ImportedLayer& layer);

// YAML lines that repeat one text through aliases: the text, `size` bytes,
// under the key t, then l1 to l{levels}, each a list of ten aliases of the
// one before, so that l{k} repeats it 10^k times.
std::string text_repeated_through_aliases(std::size_t size, int levels);

// The repository's copy of an importer test input below src/importers.
std::filesystem::path importer_testdata(const std::string& relative);

}  // namespace wick
