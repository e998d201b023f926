#include "workcopy/update_leftovers.h"

#include <sys/stat.h>

#include <map>
#include <set>

#include "core/atomic_file.h"
#include "core/text.h"
#include "workcopy/file_access.h"
#include "workcopy/tree_removal.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_mounts.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Staging directories of earlier versions, which switched the base copy
// alone.
constexpr std::string_view kOldStagePrefixes[] = {".base-old-", ".base-"};
// mkdtemp's six letters and digits.
constexpr std::size_t kStageSuffixLength = 6;

bool is_stage_name_of(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kStageSuffixLength || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size())) {
    if (!is_ascii_alnum(c)) return false;
  }
  return true;
}

// What follows the target's name in a temporary file's: "." + 12 letters or
// digits + ".tmp".
constexpr std::size_t kTemporaryTail = 1 + 12 + 4;

// The target a temporary file's name is made from: the name without the
// leading "." and the tail.
std::string_view temporary_target(std::string_view name) { return name.substr(1, name.size() - 1 - kTemporaryTail); }

// A temporary file of any target.
bool is_any_temporary(std::string_view name) {
  return name.size() >= 2 + kTemporaryTail && is_temporary_of(name, temporary_target(name));
}

// What a killed writer can leave in `.glimmerwick`, and nothing else.
bool is_leftover(std::string_view name, bool is_dir) {
  if (!is_dir) return is_any_temporary(name);
  if (is_stage_name_of(name, kStagePrefix) || is_stage_name_of(name, kLeftStagePrefix)) return true;
  for (std::string_view prefix : kOldStagePrefixes) {
    if (is_stage_name_of(name, prefix)) return true;
  }
  return false;
}

// The leftovers in `.glimmerwick`, links never among them.
std::vector<std::filesystem::path> marker_leftovers(const std::filesystem::path& root, FileSystem& fs) {
  const std::filesystem::path marker = root / kMarkerDir;
  std::vector<std::string> names;
  fs.list_directory(marker, names);
  std::vector<std::filesystem::path> leftovers;
  for (const std::string& name : names) {
    struct stat st;
    if (fs.lstat(marker / name, st) != 0) continue;
    const bool is_dir = S_ISDIR(st.st_mode);
    if ((is_dir || S_ISREG(st.st_mode)) && is_leftover(name, is_dir)) leftovers.push_back(marker / name);
  }
  return leftovers;
}

// Removes the staging directories on mounts that the journal kept in the
// leftover stage `stage` names; true when none is left. A journal that
// does not read names none.
bool remove_stages_left_on_mounts(const std::filesystem::path& root, const std::string& stage, FileSystem& fs) {
  if (!exists_no_follow(root / left_on_mounts_journal_relative(stage), fs)) return true;
  const Result<UpdateJournal> journal = read_left_on_mounts_journal(root, stage, fs);
  if (!journal) return true;
  std::size_t left = 0;
  for (const std::string& mount : journal->mounts) {
    const std::string relative = mount_stage_relative(mount, stage);
    if (!refuse_links_below(root, relative, fs)) continue;
    // Beneath a mount that is gone, or in a directory put in its place,
    // lies no stage of this update.
    if (!is_mount_in_place(fs, root, stage, mount)) {
      ++left;
      continue;
    }
    left += remove_tree(fs, root / relative);
    // An empty stage whose removal failed is left all the same.
    if (exists_no_follow(root / relative, fs)) ++left;
  }
  return left == 0;
}

}  // namespace

std::string left_stage_note(const std::filesystem::path& stage, std::size_t left, bool held_open) {
  return "note: " + stage.string() + " is left in place, with " + std::to_string(left) +
         (held_open ? " file(s) in it that another program still holds open; a later wickctl command removes it "
                      "once they are closed"
                    : " file(s) in it that could not be removed; a later wickctl command removes it once they can "
                      "be");
}

void remove_stage_saying_once(FileSystem& fs, const std::filesystem::path& stage, const FileSystemAbilities* can,
                              const NoteSink& warn) {
  remove_mount_probes(fs, stage.parent_path().parent_path(), stage.filename().string());
  const std::size_t left = remove_tree(fs, stage);
  if (left == 0) return;
  const bool held_open = !(can ? *can : probe_abilities(fs, stage)).remove_open;
  const std::string name = stage.filename().string();
  std::filesystem::path now = stage;
  if (name.starts_with(kStagePrefix)) {
    const std::filesystem::path said =
        stage.parent_path() / (std::string(kLeftStagePrefix) + name.substr(kStagePrefix.size()));
    if (fs.rename(stage, said, RenameMode::Replacing) == 0) now = said;
  }
  if (warn) warn(left_stage_note(now, left, held_open));
}

bool remove_leftover_stage(const std::filesystem::path& root, const std::string& stage, FileSystem& fs) {
  if (!remove_stages_left_on_mounts(root, stage, fs)) return false;
  remove_mount_probes(fs, root, stage);
  return remove_tree(fs, root / kMarkerDir / stage) == 0;
}

bool is_stage_name(std::string_view name) { return is_stage_name_of(name, kStagePrefix); }

bool has_marker_leftovers(const std::filesystem::path& root, FileSystem& fs) {
  return !marker_leftovers(root, fs).empty();
}

void remove_marker_leftovers(const std::filesystem::path& root, FileSystem& fs, const NoteSink& warn) {
  for (const auto& leftover : marker_leftovers(root, fs)) {
    if (!remove_stages_left_on_mounts(root, leftover.filename().string(), fs)) continue;
    if (is_stage_name(leftover.filename().string())) {
      remove_stage_saying_once(fs, leftover, nullptr, warn);
    } else {
      remove_tree(fs, leftover);
    }
  }
}

void remove_leftovers_of(const std::filesystem::path& root, const std::vector<std::string>& written, FileSystem& fs) {
  std::map<std::filesystem::path, std::set<std::string>> by_dir;
  for (const std::string& path : written) {
    const std::filesystem::path target = root / path;
    by_dir[target.parent_path()].insert(target.filename().string());
  }
  for (const auto& [dir, names] : by_dir) {
    std::vector<std::string> entries;
    fs.list_directory(dir, entries);
    for (const std::string& name : entries) {
      if (!is_any_temporary(name) || !names.contains(std::string(temporary_target(name)))) continue;
      struct stat st;
      if (fs.lstat(dir / name, st) == 0 && S_ISREG(st.st_mode)) fs.unlink(dir / name);
    }
  }
}

}  // namespace wick
