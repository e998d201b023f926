#include "workcopy/update_targets.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/file_access.h"
#include "workcopy/import_record.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/mounted_targets.h"
#include "workcopy/update_mounts.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Every existing component of `spec_path` below `root` must be a directory
// (or a file the update removes first), and the target a regular file;
// symbolic links are refused wherever they are.
Status check_target(const std::filesystem::path& root, const std::string& spec_path, const Overlay& files,
                    FileSystem& fs) {
  std::filesystem::path at = root;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = spec_path.find('/', start);
    const bool last = end == std::string::npos;
    at /= spec_path.substr(start, last ? std::string::npos : end - start);
    struct stat st;
    if (fs.lstat(at, st) != 0) return {};
    if (S_ISLNK(st.st_mode)) return Error(at.string() + " is a symbolic link");
    if (last) {
      if (!S_ISREG(st.st_mode)) return Error(at.string() + " is not a regular file");
      return {};
    }
    if (!S_ISDIR(st.st_mode)) {
      const auto removed = files.find(spec_path.substr(0, end));
      if (removed == files.end() || removed->second) return Error(at.string() + " is not a directory");
      return {};
    }
    start = end + 1;
  }
}

// Fails as a rename in `dir` would for want of the right to write there:
// the directory that exists nearest to it (`dir` itself, or the one the
// switch makes it in).
Status check_writable(const std::filesystem::path& root, std::filesystem::path dir, FileSystem& fs) {
  struct stat st;
  while (dir != root && fs.lstat(dir, st) == ENOENT) dir = dir.parent_path();
  const int error = fs.check_writable(dir);
  if (error == 0) return {};
  return with_writing_context(Status(system_error(error)), dir);
}

// What the switch moves or reads out of the stage is what the update
// staged: regular files, below directories. A link would make a record or
// a working file lead outside the working copy; a FIFO, a socket or a
// device moved into place would stop every later command that reads it.
// Each place that holds a file holds one, the base copy is a directory,
// and nothing of another kind lies anywhere below the stage.
// Every entry below `dir` is a directory or a regular file.
Status refuse_other_kinds_below(const std::filesystem::path& dir, FileSystem& fs) {
  std::vector<std::string> names;
  if (fs.list_directory(dir, names) != 0) return {};
  for (const std::string& name : names) {
    struct stat st;
    if (fs.lstat(dir / name, st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      WICK_TRY(refuse_other_kinds_below(dir / name, fs));
    } else {
      WICK_TRY(refuse_unless_kind(dir / name, S_IFREG, fs));
    }
  }
  return {};
}

Status refuse_other_kinds_in_stage(const std::filesystem::path& stage, const UpdateJournal& journal, FileSystem& fs) {
  for (const char* name : {"base.json", "imports.json", "clean-files"})
    WICK_TRY(refuse_unless_kind(stage / name, S_IFREG, fs));
  for (const char* name : {"base", "old-base"}) WICK_TRY(refuse_unless_kind(stage / name, S_IFDIR, fs));
  for (const std::string& path : journal.write) {
    for (const char* under : {"files", "taken", "linked"}) {
      WICK_TRY(refuse_unless_kind(stage / under / path, S_IFREG, fs));
    }
  }
  for (const std::string& path : journal.remove) WICK_TRY(refuse_unless_kind(stage / "taken" / path, S_IFREG, fs));
  return refuse_other_kinds_below(stage, fs);
}

}  // namespace

Status check_switch_can_be_made(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs) {
  const std::filesystem::path stage = root / kMarkerDir / journal.stage;
  std::set<std::filesystem::path> dirs = {root / kMarkerDir};
  struct stat st;
  // The old base copy moves into the staging directory: its own entry
  // ".." changes.
  if (fs.lstat(stage / "base", st) == 0 && fs.lstat(root / kBaseTreeRelative, st) == 0) {
    dirs.insert(root / kBaseTreeRelative);
  }
  for (const std::string& path : journal_targets(journal)) dirs.insert((root / path).parent_path());
  // The switch makes its stage on each mount.
  for (const std::string& mount : journal.mounts) dirs.insert(root / mount);
  for (const std::filesystem::path& dir : dirs) WICK_TRY(check_writable(root, dir, fs));
  // A save kept during the switch is recorded there: a record that cannot
  // be written would fail the switch half done, the save moved unnamed.
  if (!journal.expected.empty()) WICK_TRY(check_kept_save_record_place(root, fs));
  for (const std::string& path : journal.write) {
    const std::filesystem::path staged = stage / "files" / path;
    if (fs.lstat(staged, st) != 0 || !S_ISREG(st.st_mode)) {
      return Error("the staged file " + staged.string() + " is missing");
    }
  }
  return {};
}

Status check_update_targets(const std::filesystem::path& root, const WorkingCopyUpdate& update, FileSystem& fs) {
  WICK_TRY(refuse_links_below(root, kMarkerDir, fs));
  if (update.base_tree) WICK_TRY(refuse_links_below(root, kBaseTreeRelative, fs));
  if (update.base_info) WICK_TRY(refuse_links_below(root, kBaseInfoRelative, fs));
  if (update.import_record) WICK_TRY(refuse_links_below(root, kImportRecordRelative, fs));
  // Whatever lies at the place of the record of unchanged files is
  // replaced, never followed: `.glimmerwick` itself was checked above.
  for (const auto& [path, content] : update.files) WICK_TRY(check_target(root, path, update.files, fs));
  WICK_TRY(refuse_mounted_targets(root, update, fs));
  return {};
}

Status check_journal_targets(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs) {
  WICK_TRY(refuse_links_below(root, std::string(kMarkerDir) + "/" + journal.stage, fs));
  const std::filesystem::path stage = root / kMarkerDir / journal.stage;
  struct stat st;
  if (fs.lstat(stage, st) == 0 && !S_ISDIR(st.st_mode)) return Error(stage.string() + " is not a directory");
  Overlay files;
  // What the switch took from a target (`taken/`) is moved beside it when
  // it changed, and a second name of a staged file (`linked/`) decides
  // whether the exchange was made: a link among them would be moved or
  // followed as the staged files would.
  for (const std::string& path : journal.write) {
    for (const char* under : {"files/", "taken/", "linked/"}) WICK_TRY(refuse_links_below(stage, under + path, fs));
    files.emplace(path, std::string());
  }
  for (const std::string& path : journal.remove) {
    WICK_TRY(refuse_links_below(stage, "taken/" + path, fs));
    files.emplace(path, std::nullopt);
  }
  for (const auto& [path, content] : files) WICK_TRY(check_target(root, path, files, fs));
  if (!journal.expected.empty()) WICK_TRY(check_kept_save_record_place(root, fs));
  WICK_TRY(refuse_other_kinds_in_stage(stage, journal, fs));
  // The stage on each mount holds what the one in `.glimmerwick` holds of
  // the targets there, and is checked alike.
  for (const std::string& mount : journal.mounts) {
    const std::string relative = mount_stage_relative(mount, journal.stage);
    WICK_TRY(refuse_links_below(root, relative, fs));
    const std::filesystem::path on_mount = root / relative;
    WICK_TRY(refuse_unless_kind(on_mount, S_IFDIR, fs));
    for (const std::string& path : journal_targets(journal)) {
      for (const char* under : {"files/", "taken/", "linked/"})
        WICK_TRY(refuse_links_below(on_mount, under + path, fs));
    }
    WICK_TRY(refuse_other_kinds_in_stage(on_mount, journal, fs));
  }
  return {};
}

}  // namespace wick
