// Names of imported layers and their files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "importers/import_types.h"

namespace wick {

// Full lower-casing, then a-z, 0-9 and the `keep` characters (ASCII) stay;
// every run of anything else becomes one '-'; '-' trimmed at both ends.
std::string slugify(std::string_view text, std::string_view keep);

// The slug (slugify's) of a file's or a level's name as a part of an
// object name and of a spec path: without the dots and hyphens at its ends,
// which neither may begin (or a name end) with. Where that leaves nothing,
// the code points of the name's characters beyond ASCII, each "u" and at
// least four hex digits, joined by '-' ("ключ" gives
// "u043a-u043b-u044e-u0447"), so that a name in another script or of emoji
// still has a slug of its own, the same at every import; empty when the
// name holds no letter, digit or character beyond ASCII. A slug longer than
// kMaxNameSlug is cut, and ends in '-' and the first 8 hex digits of the
// SHA-256 of the name, which keeps it within an object name's length.
inline constexpr std::size_t kMaxNameSlug = 200;
std::string name_slug(std::string_view text, std::string_view keep);

// "imported-" and the name_slug (keeping '.') of the path's file stem, or
// of `fallback` when the path has no stem or its slug is empty.
std::string imported_object_name(std::string_view path, std::string_view fallback);

// The name of a directory given as an import's input: the last part of its
// path as it resolves (links followed, "." and ".." taken as the file system
// takes them), so that DIR, DIR/, DIR/., ./DIR, DIR/../DIR, its absolute
// path and a link to it name its layers alike, as the record of imports
// knows them all for one input. Empty for the root.
std::string input_directory_name(const std::filesystem::path& dir);

// "{prefix without trailing '/'}/{name without leading "imported-"}.toml".
std::string imported_file_path(const ImportOptions& options, std::string_view name);

// Gives each later name that an earlier one holds "-2", repeatedly, until
// it is unique: the object names of one import's layers.
void dedupe_names(std::vector<std::string>& names);

// A layer's object name and the spec path of its file.
struct LayerName {
  std::string name;
  std::string path;
};

// dedupe_names over the layers' names; a name given "-2" gives its path the
// same before ".toml", so that a path follows its name at every import.
void dedupe_names(std::vector<LayerName>& layers);

// imported_object_name of each source, in order, made unique by
// dedupe_names: the layers of a directory's files.
std::vector<std::string> imported_object_names(const std::vector<std::string>& sources, std::string_view fallback);

// Gives each later layer whose path an earlier one holds "{stem}-2.toml",
// repeatedly, until it is unique.
void dedupe_imported_paths(std::vector<ImportedLayer>& layers);

}  // namespace wick
