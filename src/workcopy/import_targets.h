// What an import may replace in a working copy. A target that is absent,
// already holds the new content, or is as the base revision has it is
// written; one holding exactly what an earlier import of the same source
// wrote is replaced; one holding another source's import, or work found
// nowhere else, stops the whole import.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "workcopy/import_record.h"

namespace wick {

// One file an import would write, with the way to go on that its refusal
// suggests ("import with another --prefix").
struct ImportTarget {
  std::string path;
  std::string content;
  std::string advice;
};

struct ImportPlan {
  // The targets replaced over other content: kept by the base revision, or
  // written by an earlier import of the same source.
  std::set<std::string> replaced;
  // The record once the targets are written: theirs set, entries of files
  // that are gone or as the base has them dropped.
  ImportRecord record;
};

// Decides before anything is written. `base_dir` is the base copy and
// `cwd` the directory the command started in, which the inputs of other
// sources named in a refusal are shown relative to.
Result<ImportPlan> plan_import(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                               const ImportRecord& record, const ImportSource& source,
                               const std::vector<ImportTarget>& targets, const std::filesystem::path& cwd);

// The source of an import of `input` by `importer`: its canonical path, or
// the absolute path made lexically normal when it cannot be resolved.
ImportSource import_source_of(std::string importer, const std::filesystem::path& input);

}  // namespace wick
