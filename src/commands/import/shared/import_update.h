// One import's change of a working copy, as every command that imports into
// one makes it (`import`, `journey import-chrome`): what it may replace and
// remove looked at, the plan made from those looks, and the files written
// with the record of imports as one update through the working copy's
// journal.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "commands/import/shared/import_targets.h"
#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/note_sink.h"
#include "workcopy/save_guard.h"
#include "workcopy/update_steps.h"

namespace wick {

// Writes the targets' content, removes the files the plan removes, and
// writes the plan's record of imports with them, as one update through the
// working copy's journal: all of them or, after a failure or a kill before
// the journal, none; the next command completes a journaled one. `what`
// names the update for the note of a command that completes it ("import of
// 3 file(s)"); ", removing N" follows when the plan removes files. `guard`
// says what becomes of a target saved since the plan was made
// (save_guard.h): an import guards them by what they held when it looked.
// Gives the files saved after the update was committed, kept beside their
// targets.
Result<KeptSaves> write_import_plan(const std::filesystem::path& root, const std::vector<ImportTarget>& targets,
                                    const ImportPlan& plan, std::string what, SaveGuard guard, const NoteSink& warn,
                                    FileSystem& fs, const UpdateStepHook& hook = {});

struct ImportWritten {
  ImportPlan plan;
  KeptSaves kept;
};

// Plans `run` into the working copy at `root` (import_targets.h; `cwd` for
// the names of its refusals) and writes it as write_import_plan does. Every
// file the plan may replace or remove is looked at before the plan reads
// it: one saved between that look and the update's commit stops the import
// with nothing written; one saved later is kept beside its target. The
// caller holds the working copy's exclusive lock.
Result<ImportWritten> plan_and_write_import(const std::filesystem::path& root, const ImportRun& run, std::string what,
                                            const std::filesystem::path& cwd, const NoteSink& warn, FileSystem& fs,
                                            const UpdateStepHook& hook = {});

}  // namespace wick
