// Telegraf configurations as layers of agent kind telegraf: one layer per
// configuration file, its plugin tables the instances, [agent] the instance
// settings.agent and [global_tags] the layer's tags.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "importers/import_types.h"

namespace wick {

// One file, or a directory's *.conf files and those anywhere below its
// telegraf.d (below the directory itself when it is a telegraf.d), as
// Telegraf walks its configuration directory: entries by
// name, hidden files too, directories whose name begins with ".." passed
// over. Layers are named after their files' stems, hidden files' without
// the leading dot; a file in a subdirectory whose stem another file shares
// is named with its subdirectories too; layer paths made distinct. A walk
// deeper than 64 directories or over more than 10000 entries fails, and so
// does an entry named *.conf that is a link to a directory or to nothing,
// on which Telegraf fails to start.
Result<std::vector<ImportedLayer>> read_telegraf_config_dir(const std::filesystem::path& path,
                                                            const ImportOptions& options);

// Whether reading the directory `input` takes a file at `relative` below
// it, were a regular file there: a *.conf file of the directory, or one
// below its telegraf.d that the walk reaches; below a telegraf.d given
// itself, one the walk reaches.
bool telegraf_directory_reads(const std::filesystem::path& input, const std::filesystem::path& relative);

// One file's layer, named after the source's file stem.
Result<ImportedLayer> build_telegraf_file_layer(std::string_view source, std::string_view text,
                                                const ImportOptions& options);

// One TOML text as one layer with the given name and path. Values of the
// tables it carries that a spec file cannot hold are refused together, named
// by their key paths in the text; a layer beyond a spec file's size or key
// limit is refused with `over_limit_advice`.
Result<ImportedLayer> build_telegraf_layers(std::string_view source, std::string name, std::string path,
                                            std::string_view text, const ImportOptions& options,
                                            std::string_view over_limit_advice = {});

// "inputs.cpu.web" gives "inputs.cpu".
std::string plugin_of_instance_key(std::string_view key);

bool local_layer_defines_plugin(const ImportedLayer& layer, std::string_view plugin);

// Notes each imported inputs.* instance whose plugin a local layer defines
// too; returns the number of notes added.
std::size_t report_side_by_side_inputs(std::vector<ImportedLayer>& imported, const std::vector<ImportedLayer>& local);

}  // namespace wick
