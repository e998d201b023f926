// Moving a working copy onto a new revision, its local changes merged three
// ways (rebase.h), as one update of the working copy.
#pragma once

#include <filesystem>

#include "core/error.h"
#include "workcopy/base_info.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/note_sink.h"
#include "workcopy/rebase.h"
#include "workcopy/spec_tree.h"
#include "workcopy/update_steps.h"

namespace wick {

struct RebasedWorkingCopy {
  RebaseOutcome outcome;
  // Files saved after the update was committed, kept beside their targets.
  KeptSaves kept;
};

// Merges the working files as read (`working`) from `base`, the base copy,
// onto `revision`, and switches the working copy at `root` to the result,
// the revision's base copy and `next` (whose revision is the new one). The
// caller holds the working copy's lock. A file the rebase writes or removes
// that no longer holds what was read stops the rebase before the update is
// committed, or is kept beside its target after that.
Result<RebasedWorkingCopy> rebase_working_copy(const std::filesystem::path& root, const SpecTree& base,
                                               const SpecTree& working, SpecTree revision, const BaseInfo& next,
                                               const NoteSink& warn, FileSystem& fs, const UpdateStepHook& hook = {});

}  // namespace wick
