// The switch of a journaled update: its staged files moved into place, the
// files it removes removed, the base copy and base.json last, made from
// the journal alone so that a later command can repeat it after a kill at
// any point. A target saved since the update was decided on is never
// replaced or removed unseen: it is kept beside the target (kept_save.h).
#pragma once

#include <filesystem>

#include "core/error.h"
#include "workcopy/kept_save.h"
#include "workcopy/target_watch.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_steps.h"

namespace wick {

// Makes the switch `journal` records, then removes the journal and the
// staging directory. Every step may have been made already by a process
// killed later. Gives the files kept beside their targets.
Result<KeptSaves> switch_update(const std::filesystem::path& root, const UpdateJournal& journal, StepGate& gate,
                                const TargetWatch& watch);

}  // namespace wick
