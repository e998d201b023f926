// Names of imported layers and their files.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importers/import_types.h"

namespace wick {

// Full lower-casing, then a-z, 0-9 and the `keep` characters (ASCII) stay;
// every run of anything else becomes one '-'; '-' trimmed at both ends.
std::string slugify(std::string_view text, std::string_view keep);

// "imported-" and the slug (keeping '.') of the path's file stem, or of
// `fallback` when the path has no stem.
std::string imported_object_name(std::string_view path, std::string_view fallback);

// "{prefix without trailing '/'}/{name without leading "imported-"}.toml".
std::string imported_file_path(const ImportOptions& options, std::string_view name);

// Gives each later layer whose path an earlier one holds "{stem}-2.toml",
// repeatedly, until it is unique.
void dedupe_imported_paths(std::vector<ImportedLayer>& layers);

}  // namespace wick
