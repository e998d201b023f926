// Checking a revision's tree out into a directory, which makes the
// directory a working copy at that revision.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "core/error.h"
#include "workcopy/change_set_ref.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/note_sink.h"
#include "workcopy/spec_tree.h"
#include "workcopy/update_steps.h"
#include "workcopy/working_copy.h"

namespace wick {

// Makes `dir` a working copy at `revision`, as one update
// (apply_working_copy_update): removes the files of its previous base that
// the new tree lacks, writes every file of the tree, replaces the base copy
// and writes base.json with the revision and the change set to keep, if
// any. Symbolic links on the way to any target are refused before anything
// is written. The caller holds the working copy's lock and has found the
// working copy clean (a pull): a file it replaces or removes that is no
// longer unchanged since the base revision, or is there where the base has
// none, was saved while the pull ran; found before the update is committed
// it stops the checkout, after that it is kept beside its target.
struct CheckedOut {
  WorkingCopy wc;
  // Files saved after the update was committed, kept beside their targets.
  KeptSaves kept;
};
Result<CheckedOut> check_out_revision(const std::filesystem::path& dir, std::int64_t revision, const SpecTree& tree,
                                      const NoteSink& warn, FileSystem& fs,
                                      std::optional<ChangeSetRef> kept = std::nullopt, const UpdateStepHook& hook = {});

}  // namespace wick
