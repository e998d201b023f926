// The Beats importer: the Filebeat or Winlogbeat configurations of one host
// (a file, or a directory of instances) with the input files they name,
// turned into one Elastic Agent layer whose further files are its routes
// and the Secrets of their credentials.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "importers/beats/beat_conversion.h"
#include "importers/beats/beat_kind.h"
#include "importers/import_types.h"

namespace wick {

// An existing regular file whose extension is exactly "yml" or "yaml".
bool is_yaml_file(const std::filesystem::path& path);

// Whether importing a directory reads a file at `relative` below it, were a
// regular file there: one of the directory's own YAML files.
bool beats_directory_reads(const std::filesystem::path& input, const std::filesystem::path& relative);

// One input file named by filebeat.config.inputs.path: its name relative to
// the configuration directory (the whole path when it lies elsewhere), with
// '/' separators, and its text.
Result<InputFile> read_input_file(const std::filesystem::path& path, const std::filesystem::path& config_dir);

// The input files that filebeat.config.inputs.path of the configuration
// `name` (its text) selects, matched as Filebeat matches the pattern, below
// `config_dir` unless it is absolute: none when the setting is absent or not
// a text, when filebeat.config.inputs is disabled, or when no directory on
// its way can be listed. A pattern Filebeat refuses, an `enabled` it does not
// read as a boolean and a file that cannot be read are errors, each naming
// the configuration or the file.
Result<std::vector<InputFile>> resolve_beat_input_files(std::string_view name, std::string_view text,
                                                        const std::filesystem::path& config_dir);

// One layer of the instances (at least one), named after `source_name`.
// Instance tags that clash get "-2" until they are unique, so that no route
// or Secret of one configuration replaces another's.
Result<ImportedLayer> build_elastic_layer(BeatKind kind, std::string_view source_name,
                                          std::vector<BeatInstance> instances, const ImportOptions& options);

// The configurations of `path` that mention the Beat, converted into one
// layer. Nothing is written.
Result<ImportedLayer> import_beats(BeatKind kind, const std::filesystem::path& path, const ImportOptions& options);

}  // namespace wick
