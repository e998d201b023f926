#include "workcopy/update_switch.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/file_access.h"
#include "workcopy/import_record.h"
#include "workcopy/target_install.h"
#include "workcopy/target_switch.h"
#include "workcopy/tree_removal.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Moves the staged record of unchanged files over whatever lies at its
// place: the record is a cache, and a directory there is no record.
Status install_clean_files(FileSystem& fs, const std::filesystem::path& staged, const std::filesystem::path& target) {
  struct stat st;
  if (exists_no_follow(staged, fs) && fs.lstat(target, st) == 0 && S_ISDIR(st.st_mode) && remove_tree(fs, target) > 0) {
    return with_writing_context(Status(system_error(ENOTEMPTY)), target);
  }
  return install_staged(fs, staged, target);
}

// The base copy is switched by two renames, the old copy moved into the
// staging directory first, so that a repeat after a kill knows from what
// exists how far the switch got.
Status install_base(FileSystem& fs, const std::filesystem::path& stage, const std::filesystem::path& marker) {
  const std::filesystem::path staged = stage / "base";
  const std::filesystem::path live = marker / "base";
  const std::filesystem::path old = stage / "old-base";
  if (!exists_no_follow(staged, fs)) return {};
  if (exists_no_follow(live, fs)) {
    remove_tree(fs, old);
    if (const int error = fs.rename(live, old, RenameMode::Replacing); error != 0) {
      return writing_error(system_error(error), old);
    }
  }
  if (const int error = fs.rename(staged, live, RenameMode::Replacing); error != 0) {
    return writing_error(system_error(error), live);
  }
  return {};
}

// The last look at every file the switch took away, just before they go
// with the stage: a write through a descriptor opened before the switch
// lands in the file taken away.
Status look_at_taken_again(SwitchContext& at) {
  for (const std::string& path : journal_targets(at.journal)) WICK_TRY(keep_taken_if_changed(at, path));
  return {};
}

Status release_taken_files(SwitchContext& at) {
  for (const std::string& path : journal_targets(at.journal)) WICK_TRY(release_taken(at, path));
  return {};
}

// The renames are durable before the journal that would repeat them goes:
// every directory on the way to a file written or removed, the root, and
// `.glimmerwick` for the base copy and base.json.
Status sync_switched(SwitchContext& at) {
  std::vector<std::filesystem::path> targets;
  for (const std::string& path : journal_targets(at.journal)) targets.push_back(at.root / path);
  for (const std::filesystem::path& dir : directories_up_to(at.root, targets)) {
    WICK_TRY(at.gate.pass(sync_step("sync switched ", at.root, dir)));
    at.fs.sync_directory(dir);
  }
  WICK_TRY(at.gate.pass("sync switched ."));
  at.fs.sync_directory(at.root);
  WICK_TRY(at.gate.pass("sync switched " + std::string(kMarkerDir)));
  at.fs.sync_directory(at.root / kMarkerDir);
  return {};
}

// Removes the stages once every file they took has been released, each in
// a walk that ends whatever the file system does, and says once of each
// what is left (a file held open on a FUSE file system). The journal set
// aside goes first, so that what is left is a leftover no later command
// completes again: where the update has stages on mounts, it stays in the
// stage in `.glimmerwick` under the name of the record that finds them,
// which the removal of that leftover goes by, and which goes last.
Status remove_stages(SwitchContext& at, const NoteSink& warn) {
  const std::filesystem::path aside = at.root / set_aside_journal_relative(at.journal.stage);
  if (at.journal.mounts.empty()) {
    at.fs.unlink(aside);
  } else if (at.fs.rename(aside, at.root / left_on_mounts_journal_relative(at.journal.stage), RenameMode::Replacing) !=
             0) {
    // The journal stays set aside, and a later command releases the taken
    // files again, through the stages on mounts it needs: they stay too.
    return {};
  }
  bool left_on_mount = false;
  for (const MountStage& mount : at.mounts) {
    const std::size_t left = remove_tree(at.fs, mount.dir);
    if (left > 0 && warn) warn(left_stage_note(mount.dir, left, !mount.can.remove_open));
    // An empty stage whose removal failed stays recorded all the same.
    left_on_mount = left_on_mount || left > 0 || exists_no_follow(mount.dir, at.fs);
  }
  // A command killed from here on leaves a stage no command completes,
  // which the next one removes, saying what it cannot.
  WICK_TRY(at.gate.pass("remove stage"));
  if (!left_on_mount) remove_stage_saying_once(at.fs, at.stage, &at.can, warn);
  return {};
}

}  // namespace

std::string without_link_warning(const std::filesystem::path& root, std::string_view running) {
  return "warning: " + root.string() +
         " is on a file system that can neither link files nor rename one without replacing another: the " +
         std::string(running) +
         " put new files in with a rename that looks first, and a file saved there at that very moment is replaced "
         "unseen; if you saved a file there while the " +
         std::string(running) + " ran, check that it still holds what you saved";
}

std::string copied_across_warning(const std::filesystem::path& root, const std::string& path,
                                  std::string_view running) {
  const std::string command = running.empty() ? std::string("update") : std::string(running);
  return "warning: " + (root / path).string() + " lies where no rename reaches from the staging directory the " +
         command + " made for it (another file system, or a mount a view passes its renames to): the " + command +
         " switched it, and any other file there, with a copy or a removal after a look, and a file saved there at "
         "that very moment is lost unseen; if you saved a file there while the " +
         command + " ran, check that it still holds what you saved";
}

Result<KeptSaves> switch_update(FileSystem& fs, const FileSystemAbilities& can, const std::filesystem::path& root,
                                const UpdateJournal& journal, StepGate& gate, const TargetWatch& watch,
                                const NoteSink& warn) {
  const std::filesystem::path marker = root / kMarkerDir;
  SwitchContext at{fs, can, root, marker / journal.stage, journal, gate, watch};
  WICK_TRY(open_mount_stages(at, true));
  for (const std::string& path : journal.remove) {
    WICK_TRY(gate.pass("remove " + path));
    WICK_TRY(gate.pass("switch " + path));
    WICK_TRY(switch_removed_target(at, path));
  }
  bool warned = false;
  for (const std::string& path : journal.write) {
    WICK_TRY(gate.pass("write " + path));
    WICK_TRY(gate.pass("switch " + path));
    WICK_TRY(switch_written_target(at, path));
    // Told once, as it happens: the operator may want another file system.
    if (at.looked_first && !warned && warn) warn(without_link_warning(root, journal.running));
    warned = warned || at.looked_first;
  }
  if (!at.copied_across.empty() && warn) warn(copied_across_warning(root, at.copied_across, journal.running));
  remove_leftovers_of(root, journal.write, fs);
  WICK_TRY(gate.pass("base"));
  WICK_TRY(install_base(fs, at.stage, marker));
  WICK_TRY(gate.pass("base.json"));
  WICK_TRY(install_staged(fs, at.stage / "base.json", base_info_path(root)));
  if (exists_no_follow(at.stage / "imports.json", fs)) {
    WICK_TRY(gate.pass("imports.json"));
    WICK_TRY(install_staged(fs, at.stage / "imports.json", root / kImportRecordRelative));
  }
  WICK_TRY(install_clean_files(fs, at.stage / "clean-files", root / kCleanFilesRelative));
  WICK_TRY(gate.pass("finish"));
  WICK_TRY(sync_switched(at));
  WICK_TRY(gate.pass("look again"));
  WICK_TRY(look_at_taken_again(at));
  // The update is made. The journal waits in the stage until every file
  // taken away has had its last look, so that a command killed before
  // then leaves the rest to the next one (release_switched_update).
  WICK_TRY(set_journal_aside(root, journal, fs));
  WICK_TRY(gate.pass("clean"));
  // Once more as each goes with the stage: the journal's move waits for
  // the device, and a write may land meanwhile.
  WICK_TRY(release_taken_files(at));
  WICK_TRY(remove_stages(at, warn));
  return at.kept;
}

bool awaits_release(const std::filesystem::path& root, std::string_view stage, FileSystem& fs) {
  // Whatever lies there, a link, a directory or a FIFO included: its reader
  // refuses what is no journal, as it refuses it in the journal's place.
  return exists_no_follow(root / set_aside_journal_relative(stage), fs);
}

Result<KeptSaves> release_switched_update(FileSystem& fs, const std::filesystem::path& root,
                                          const UpdateJournal& journal, StepGate& gate, const NoteSink& warn) {
  const std::filesystem::path stage = root / kMarkerDir / journal.stage;
  const TargetWatch unlooked = TargetWatch::unlooked(journal.expected, fs);
  SwitchContext at{fs, probe_abilities(fs, stage), root, stage, journal, gate, unlooked};
  WICK_TRY(open_mount_stages(at, false));
  WICK_TRY(release_taken_files(at));
  WICK_TRY(remove_stages(at, warn));
  return at.kept;
}

}  // namespace wick
