// Changing a working copy as one unit, as every later command sees it.
//
// The new working files, the new base copy and the new base.json are first
// written into a staging directory `.glimmerwick/.stage-XXXXXX` and made
// durable (update_staging.h). Then the journal `.glimmerwick/journal.json`
// records the switch (update_journal.h), and only then are they moved into
// place, base.json last (update_switch.h). A writer killed before the
// journal leaves the old state and a staging directory; one killed after it
// leaves a switch half made. The next command settles either under the
// working copy's exclusive lock before it looks at anything
// (settle_working_copy.h).
//
// Writers hold the working copy's exclusive lock (working_copy_lock.h) from
// before they read the state they change until the switch is made.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/note_sink.h"
#include "workcopy/update_request.h"
#include "workcopy/update_steps.h"

namespace wick {

// Applies the update to the working copy at `root`. Symbolic links on the
// way to any target, and targets that are not regular files, are refused
// before anything is written. A failure before the journal leaves the old
// state; one after it leaves the journal for the next command to complete.
// Where the guard watches the targets, they are looked at first, then
// again just before the journal is written, then each once more at its
// own switch: gives the files found changed then and kept beside their
// targets. `warn` hears how the switch was made, where the operator should
// know it (update_switch.h), and of a staging directory it could not
// remove whole: every writer gives one. Every call of the update goes to
// `fs`: the program's writers give real_file_system(), the tests a file
// system of the kind they play. A failure of the switch is an
// UpdateLeftHalfDone.
Result<KeptSaves> apply_working_copy_update(const std::filesystem::path& root, const WorkingCopyUpdate& update,
                                            const NoteSink& warn, FileSystem& fs, const UpdateStepHook& hook = {});

// The failure of a switch after its journal was written: the reason, with
// how the update completes (blocked_copy_advice.h), and the files it kept
// beside their targets before it stopped, which the command names with it.
class UpdateLeftHalfDone final : public ErrorCause {
 public:
  UpdateLeftHalfDone(const Error& advice, KeptSaves kept) : text_(advice.to_string()), kept_(std::move(kept)) {}
  std::string message() const override { return text_; }
  const KeptSaves& kept() const { return kept_; }

 private:
  std::string text_;
  KeptSaves kept_;
};

}  // namespace wick
