#include "workcopy/working_copy_lock.h"

#include <sys/stat.h>

#include <optional>
#include <utility>

#include "workcopy/file_access.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// A lock that cannot be taken because something else lies in the lock
// file's place stops every command: what to do about it follows the reason.
Error lock_failed(Error reason, const std::filesystem::path& path, FileSystem& fs) {
  Error failed = std::move(reason).context("locking " + path.string());
  struct stat st;
  if (fs.lstat(path, st) != 0 || !S_ISDIR(st.st_mode)) return failed;
  return Error(std::move(failed).to_string() +
               "\nwickctl locks this file, which holds nothing, so that commands on the working copy take turns; a "
               "directory in its place stops every one of them.\nInspect it, and remove it once it holds nothing you "
               "need: the next command makes the file again.");
}

bool is_link(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  return fs.lstat(path, st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

Status refuse_links_to_lock(const std::filesystem::path& root, FileSystem& fs) {
  Status refused = refuse_links_below(root, kLockRelative, fs);
  if (refused) return refused;
  const std::filesystem::path marker = root / kMarkerDir;
  std::string advice;
  if (is_link(marker, fs)) {
    advice =
        "\nwickctl keeps the working copy's record in this directory and follows no symbolic link there, so that "
        "nothing it writes for the working copy lands outside it; a link in its place stops every command.\nInspect "
        "where it leads, and put the directory itself in the link's place: move it there, or pull into a new "
        "directory with `wickctl spec pull DIR` and copy your changes there.";
  } else if (is_link(lock_file_path(root), fs)) {
    advice =
        "\nwickctl locks this file, which holds nothing, so that commands on the working copy take turns; a "
        "symbolic link in its place stops every one of them.\nInspect it, and remove the link: the next command "
        "makes the file again.";
  }
  return Error(std::move(refused).error().to_string() + advice);
}

std::filesystem::path lock_file_path(const std::filesystem::path& root) { return root / kLockRelative; }

Result<FileLock> lock_working_copy(const std::filesystem::path& root, LockKind kind, FileSystem& fs,
                                   std::chrono::milliseconds wait) {
  // A lock file is made where the path leads: never through a planted link.
  WICK_TRY(refuse_links_to_lock(root, fs));
  const std::filesystem::path path = lock_file_path(root);
  Result<std::optional<FileLock>> lock = fs.lock(path, kind, wait, kind == LockKind::Shared);
  if (!lock) return lock_failed(std::move(lock).error(), path, fs);
  if (!*lock) return Error(kWorkingCopyBusy);
  return std::move(**lock);
}

}  // namespace wick
