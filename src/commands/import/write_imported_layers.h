// Writing imported layers into the working copy.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "importers/import_types.h"
#include "workcopy/expected_content.h"
#include "workcopy/import_record.h"
#include "workcopy/import_targets.h"
#include "workcopy/kept_save.h"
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

// Writes the files of every layer below `root`, removes the files the plan
// removes, and writes the plan's record of imports with them, as one update
// through the working copy's journal: all of them or, after a failure or a
// kill before the journal, none; the next command completes a journaled
// one. `looked` holds what the files held when the plan was made, and the
// look that found it (update_journal.h). Gives the files saved after the
// update was committed, kept beside their targets.
Result<KeptSaves> write_layer_files(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers,
                                    const ImportPlan& plan, const UpdateStepHook& hook = {},
                                    const LookedTargets& looked = {});

struct ImportWritten {
  ImportPlan plan;
  KeptSaves kept;
};

// Plans the import of `layers` from `source` into the working copy at `root`
// (import_targets.h; `cwd` for the names of its refusals; `directory_reads`
// where an import of a directory looks for its input files) and writes it.
// Every file the plan may replace or remove is looked at before the plan
// reads it: one saved between that look and the update's commit stops the
// import with nothing written; one saved later is kept beside its target.
// The caller holds the working copy's exclusive lock.
Result<ImportWritten> plan_and_write_import(const std::filesystem::path& root, const std::vector<ImportedLayer>& layers,
                                            const ImportSource& source, const std::filesystem::path& cwd,
                                            DirectoryReads directory_reads = nullptr, const UpdateStepHook& hook = {});

// The checks above, then the plan and the write, then the report. Exit
// status 0. The caller holds the working copy's exclusive lock.
Result<int> write_imported_layers(const CommandContext& ctx, const WorkingCopy& wc,
                                  const std::vector<ImportedLayer>& layers, const ImportSource& source,
                                  DirectoryReads directory_reads = nullptr);

}  // namespace wick
