// The input files an imported layer was made from, as the record of imports
// names them: a file imported alone and the same file imported with its
// directory are then one source.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

// `input` is the input as given (a file or a directory) and `source` the
// layer's source as the importers name it: the input files' names relative
// to the input directory, joined with ", " where several make one layer.
// Gives their canonical paths, sorted; the input's alone when it is a file,
// or when the names are not those of regular files below it. `files`, the
// input files an importer names where the source does not (a layer of a
// directory's subdirectories, named after the directory), are taken
// instead when there are any.
std::vector<std::string> layer_origins(const std::filesystem::path& input, std::string_view source,
                                       const std::vector<std::string>& files = {});

}  // namespace wick
