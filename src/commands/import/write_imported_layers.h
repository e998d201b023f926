// Writing imported layers into the working copy.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/error.h"
#include "importers/import_types.h"
#include "workcopy/update_journal.h"

namespace wick {

struct CommandContext;
struct WorkingCopy;

// Every path the layers would write, checked before the first write: each
// must stay inside the working copy (relative, no ".." segment) and no two
// may be the same.
Status check_import_paths(const std::vector<ImportedLayer>& layers);

// Every file of the layers must be read back by the working copy's own
// reader: a file beyond its limits (size, keys, nesting, string length) is
// refused, naming the input it came from and the limit.
Status check_import_limits(const std::vector<ImportedLayer>& layers);

// The files the layers replace that the base revision still has, unchanged
// (`base_dir` is the base copy). Files holding work found nowhere else,
// new or changed since the base revision, are refused all together.
Result<std::set<std::string>> check_import_replacements(const std::filesystem::path& root,
                                                        const std::filesystem::path& base_dir,
                                                        const std::vector<ImportedLayer>& layers);

// Writes the files of every layer below `root` as one update through the
// working copy's journal: all of them or, after a failure or a kill before
// the journal, none; the next command completes a journaled one.
Status write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers,
                         const UpdateStepHook& hook = {});

// The checks above, then the write, then the report. Exit status 0. The
// caller holds the working copy's exclusive lock.
Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers);

}  // namespace wick
