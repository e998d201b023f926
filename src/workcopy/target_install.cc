/*
 * Tries a rename first and falls back to a copy only on EXDEV, removing the staged file last so
 * that a failure before then leaves it for a repeat.
 */
#include "workcopy/target_install.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/file_access.h"

namespace wick {

Status install_staged(FileSystem& fs, const std::filesystem::path& staged, const std::filesystem::path& target,
                      bool* copied) {
  struct stat st;
  // The mode read here is also what the copy below gives the target.
  if (const int found = fs.lstat(staged, st); found != 0) {
    if (found == ENOENT) return {};
    return reading_error(system_error(found), staged);
  }
  WICK_TRY(make_directories(target.parent_path(), fs));
  const int moved = fs.rename(staged, target, RenameMode::Replacing);
  if (moved == 0) return {};
  if (moved != EXDEV) return writing_error(system_error(moved), target);
  // The target lies on another file system mounted inside the working copy.
  if (copied != nullptr) *copied = true;
  WICK_ASSIGN(std::string bytes, with_reading_context(read_regular_file(staged, fs), staged));
  // The mask drops the file type bits: 0100755 becomes 0755.
  WICK_TRY(fs.replace_file(target, bytes, st.st_mode & 07777));
  // A failure here is reported although the target already holds the new bytes; a repeat finds the
  // staged file and copies it again.
  if (const int error = fs.unlink(staged); error != 0) return writing_error(system_error(error), staged);
  return {};
}

}  // namespace wick
