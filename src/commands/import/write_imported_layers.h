// Writing imported layers into the working copy.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "commands/import/shared/import_targets.h"
#include "core/error.h"
#include "importers/import_types.h"
#include "workcopy/update_steps.h"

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

// Each file of the layers as a target of the import of `source`: the input
// files it is made from (a layer's further files are made from the layer's),
// and the advice its refusal gives: another --prefix for a layer; for a
// further file (a Beats route or secret), named after the input file,
// importing the input under another name.
std::vector<ImportTarget> import_targets_of(const std::vector<ImportedLayer>& layers, const ImportSource& source);

// "warning: {path} is kept, but the input it was imported from ({input}) is
// gone and no import of this run writes it; remove it if the hosts no
// longer run it", for several inputs "the inputs ... are".
std::string orphaned_file_warning(const OrphanedFile& orphan);

// The checks above, then the plan and the write (import_update.h), then the
// report. Exit status 0. The caller holds the working copy's exclusive lock.
// `directory_reads` says where the importer's import of a directory looks,
// for the input directory or for the directory of an input file.
// The update's steps go to `hook`.
Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers, const ImportSource& source,
                                  DirectoryReads directory_reads = nullptr, const UpdateStepHook& hook = {});

}  // namespace wick
