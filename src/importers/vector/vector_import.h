// Vector configurations (YAML, JSON or TOML) as layers of agent kind vector:
// components become instances, the other top-level settings the instance
// settings.global.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "importers/import_types.h"

namespace wick {

// The top-level table of one file, its format chosen by the name's
// extension (none: YAML). A failure is a ImportParseError.
Result<Json> read_vector_config_file(std::string_view name, std::string_view text);

// One layer of a top-level table. Values of what it carries that a spec
// file cannot hold are refused together, named by their key paths in the
// table; a layer beyond a spec file's size or key limit is refused with
// `over_limit_advice`. The layer is named `name`, or after the source when
// that is empty.
Result<ImportedLayer> convert_vector_components(std::string_view source, const Json& table,
                                                const ImportOptions& options,
                                                std::string_view over_limit_advice = kSmallerFilesAdvice,
                                                std::string name = {});

// The directories of a configuration directory that hold one component a
// file, each named after the section its components go into.
std::span<const std::string_view> vector_component_directories();

// A regular file ending exactly in .yml, .yaml, .json or .toml.
bool is_vector_config_file(const std::filesystem::path& path);

// Whether importing a directory reads a file at `relative` below it, were a
// regular file there: a config file of the directory or of one of its
// component directories (sources, sinks ...).
bool vector_directory_reads(const std::filesystem::path& input, const std::filesystem::path& relative);

// A file, or a directory: its top-level files, then one layer of the
// components in its enrichment_tables, sources, transforms and sinks. A
// file of one of those directories given alone is the one component it
// holds there; one of those directories given alone is refused, naming the
// directory to import.
Result<std::vector<ImportedLayer>> import_vector(const std::filesystem::path& path, const ImportOptions& options);

}  // namespace wick
