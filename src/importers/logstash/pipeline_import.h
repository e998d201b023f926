// A Logstash pipeline (one configuration file, or every file of a directory)
// as layers of agent kind logstash: one layer per file, one instance per
// plugin, with ids unique and filter order continuing across the files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "importers/import_types.h"
#include "importers/logstash/lscl_ast.h"

namespace wick {

// Shared by every file of one import.
struct PipelineImportState {
  std::set<std::string> used_ids;
  std::uint64_t filter_count = 0;
};

struct BranchCondition {
  bool negated = false;
  std::string text;
};

// "[a]" alone for one plain condition; else each as "(c)" or "!(c)" joined
// with " and ".
std::string join_conditions(const std::vector<BranchCondition>& conditions);

// A regular file whose name neither begins with '.' nor ends with "~".
bool is_pipeline_config_file(const std::filesystem::path& path);

// Whether importing a directory reads a file at `relative` below it, were a
// regular file there: one of the directory's own whose name neither begins
// with '.' nor ends with "~".
bool pipeline_directory_reads(const std::filesystem::path& input, const std::filesystem::path& relative);

// One file's layer, named `name`, or after the source when that is empty.
Result<ImportedLayer> import_logstash_pipeline(PipelineImportState& state, std::string_view source,
                                               std::string_view text, const ImportOptions& options,
                                               bool support_escapes, std::string name = {});

// The whole import; the layers' paths are made distinct, and a read failure
// gives "reading {}".
Result<std::vector<ImportedLayer>> import_logstash(const std::filesystem::path& path, const ImportOptions& options,
                                                   bool support_escapes);

}  // namespace wick
