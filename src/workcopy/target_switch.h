// The switch of one target of a journaled update (update_switch.h): its
// new file put in, or the file removed, so that a file saved at it however
// late is never replaced or removed unseen. The way is chosen once per
// update from what the file system can do (file_system_abilities.h), and
// each way is written once. Whatever way a command switches, it first
// looks at what the update's stage holds for the target, which a command
// killed on the way left in whatever way it switched, and goes on from
// there.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/file_system_abilities.h"
#include "workcopy/kept_save.h"
#include "workcopy/target_watch.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_steps.h"

namespace wick {

// How a target's new file goes in where a save may land meanwhile.
enum class SwitchWay {
  // The staged file and the target exchanged in one rename; a second name
  // of the staged file, linked first, tells a repeat whether it was made.
  Exchange,
  // The target taken into the stage by a rename, then the staged file put
  // in by a link, which fails where a file was saved there meanwhile.
  TakeThenLink,
  // The same, put in by a rename that replaces nothing.
  TakeThenRename,
  // The same, put in by a rename that looks first whether a file lies
  // there: a save between that look and the rename is replaced unseen.
  TakeThenRenameLookingFirst,
};

SwitchWay switch_way(const FileSystemAbilities& can);

// A staging directory of the update on a file system mounted inside the
// working copy (update_mounts.h), and what that file system can do.
struct MountStage {
  std::string mount;
  std::filesystem::path dir;
  FileSystemAbilities can;
};

// What the switch of one update works with.
struct SwitchContext {
  FileSystem& fs;
  // What the file system of `.glimmerwick` can do.
  FileSystemAbilities can;
  std::filesystem::path root;
  // The update's staging directory.
  std::filesystem::path stage;
  const UpdateJournal& journal;
  StepGate& gate;
  const TargetWatch& watch;
  // One for each mount of the journal, as far as the switch has made them.
  std::vector<MountStage> mounts{};
  // The files kept beside their targets so far.
  KeptSaves kept{};
  // Set once a new file went in by a rename that looked first.
  bool looked_first = false;
  // The first target switched by a copy after a look, or removed after
  // one, across file systems that no rename of the switch reaches; empty
  // while none was.
  std::string copied_across{};
};

// Makes the staging directory on each mount of the journal where
// `make` (else finds the one there) and asks what its file system can do.
Status open_mount_stages(SwitchContext& at, bool make);

// Puts the staged file of `path` in.
Status switch_written_target(SwitchContext& at, const std::string& path);

// Takes the file at `path` away, into the stage.
Status switch_removed_target(SwitchContext& at, const std::string& path);

// Where the switch puts what it took away from `path`, in the stage on
// its file system: looked at there, and again before the stage goes.
std::filesystem::path taken_path(const SwitchContext& at, const std::string& path);

// Keeps what the switch took from `path` beside the target where it no
// longer holds what the update was decided on.
Status keep_taken_if_changed(SwitchContext& at, const std::string& path);

// The last look at what the switch took from `path`, as it goes: looked at
// through a descriptor, its name removed, then read again through the same
// descriptor, so that a write through a descriptor an editor opened before
// the switch is kept beside the target whenever it landed before the name
// went. A write after that reaches no file of the working copy.
Status release_taken(SwitchContext& at, const std::string& path);

}  // namespace wick
