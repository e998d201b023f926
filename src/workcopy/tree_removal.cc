/*
 * Removes a tree depth first, and lists a directory a second time only where it could not be
 * removed, to count what stayed. Failures of single removals are not reported; only the count
 * shows them.
 */
#include "workcopy/tree_removal.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

namespace wick {
namespace {

// The files (not directories) in `dir` now.
std::size_t files_in(FileSystem& fs, const std::filesystem::path& dir) {
  std::vector<std::string> names;
  if (fs.list_directory(dir, names) != 0) return 0;
  std::size_t files = 0;
  for (const std::string& name : names) {
    struct stat st;
    if (fs.lstat(dir / name, st) != 0 || !S_ISDIR(st.st_mode)) ++files;
  }
  return files;
}

std::size_t remove_directory_tree(FileSystem& fs, const std::filesystem::path& dir) {
  std::vector<std::string> names;
  fs.list_directory(dir, names);
  std::size_t left = 0;
  for (const std::string& name : names) {
    const std::filesystem::path entry = dir / name;
    struct stat st;
    // Passed over, not counted here: if the entry is still there, removing the directory fails and
    // files_in counts it.
    if (fs.lstat(entry, st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      left += remove_directory_tree(fs, entry);
    } else {
      fs.unlink(entry);
    }
  }
  const int removed = fs.remove_directory(dir);
  // With one file held open in a/b, b stays and gives 1; a then gives 1 + 0, as files_in leaves
  // directories out.
  if (removed == 0 || removed == ENOENT) return 0;
  // What an unlink renamed instead of removing, or could not remove, is
  // counted, never chased.
  return left + files_in(fs, dir);
}

}  // namespace

std::size_t remove_tree(FileSystem& fs, const std::filesystem::path& top) {
  struct stat st;
  if (fs.lstat(top, st) != 0) return 0;
  if (!S_ISDIR(st.st_mode)) return fs.unlink(top) == 0 ? 0 : 1;
  return remove_directory_tree(fs, top);
}

}  // namespace wick
