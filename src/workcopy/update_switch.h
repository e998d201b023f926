// The switch of a journaled update: its staged files moved into place, the
// files it removes removed, the base copy and base.json last, made from
// the journal alone so that a later command can repeat it after a kill at
// any point. A target saved since the update was decided on is never
// replaced or removed unseen: it is kept beside the target (kept_save.h).
// Each target is switched the way the file system allows (target_switch.h).
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/file_system_abilities.h"
#include "workcopy/kept_save.h"
#include "workcopy/note_sink.h"
#include "workcopy/target_watch.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_steps.h"

namespace wick {

// The warning an update gives its NoteSink once, where the working copy's
// file system can neither link files nor rename one without replacing
// another, so that a save at the very moment a new file goes in can be
// replaced unseen (the README's Limits): for the working copy at `root` and the command `running`.
std::string without_link_warning(const std::filesystem::path& root, std::string_view running);

// The warning an update gives its NoteSink once, where it switched a
// target (`path`, the first) that no rename reaches from its staging
// directory by a copy or a removal after a look, so that a save at that
// very moment can be lost unseen (the README's Limits).
std::string copied_across_warning(const std::filesystem::path& root, const std::string& path, std::string_view running);

// Makes the switch `journal` records on `fs`, the way its abilities `can`
// allow, then sets the journal aside into the staging directory, releases
// what the switch took away and removes the staging directory with it.
// Every step may have been made already by a process killed later. Gives
// the files kept beside their targets.
Result<KeptSaves> switch_update(FileSystem& fs, const FileSystemAbilities& can, const std::filesystem::path& root,
                                const UpdateJournal& journal, StepGate& gate, const TargetWatch& watch,
                                const NoteSink& warn);

// True when the staging directory `stage` (a name in `.glimmerwick`) holds
// the journal of a switch that was made, set aside there until every file
// the switch took away has had its last look: a command killed before
// that left the rest undone. Anything at the journal's place counts, so
// that a stage whose journal is damaged or of another kind is never taken
// for a leftover and removed with the saves in the files it took.
bool awaits_release(const std::filesystem::path& root, std::string_view stage, FileSystem& fs);

// Gives every file such a switch took away its last look, keeping beside
// its target what changed, then removes the staging directory with the
// journal set aside there (`journal`, read and checked by the caller).
// Gives the files kept now.
Result<KeptSaves> release_switched_update(FileSystem& fs, const std::filesystem::path& root,
                                          const UpdateJournal& journal, StepGate& gate, const NoteSink& warn);

}  // namespace wick
