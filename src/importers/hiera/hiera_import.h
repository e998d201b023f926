// The telegraf::* data of a Hiera 5 hierarchy as Telegraf layers: one layer
// per data file, a directory and a precedence band per level, and the
// level's path variables as the layer's selector.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/error.h"
#include "importers/import_types.h"

namespace wick {

struct HieraImportOptions {
  std::string owner = "admins";
  std::string prefix = "layers/hiera";
  std::map<std::string, std::string> facts;  // variable -> label key
};

struct HieraImport {
  std::vector<ImportedLayer> layers;  // never empty
  std::vector<std::string> warnings;  // import-wide notes
};

// Every file below `dir` (any depth) ending in .yaml or .yml, as paths
// relative to `base` with '/' separators, each directory's entries in path
// order. Linked directories are not entered.
void collect_yaml_files(const std::filesystem::path& dir, const std::filesystem::path& base,
                        std::vector<std::string>& files);

void drop_top_level_warnings(std::vector<std::string>& warnings);

Result<HieraImport> import_hiera(const std::filesystem::path& dir, const HieraImportOptions& options);

}  // namespace wick
