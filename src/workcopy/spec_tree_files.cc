/*
 * Loads a spec tree from disk into memory and changes single files of one. Reading walks the
 * directory and collects each file's bytes; the first error ends the scan without a partial tree.
 * Writing and removing both check the way for symbolic links before they change anything, and
 * removal then climbs from the file's parent to clear directories left empty.
 */
#include "workcopy/spec_tree_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/spec_file_list.h"
#include "workcopy/spec_paths.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::filesystem::path below(const std::filesystem::path& root, std::string_view spec_path) {
  return root / std::filesystem::path(std::string(spec_path));
}

}  // namespace

Result<SpecTree> scan_spec_tree(const std::filesystem::path& dir, FileSystem& fs) {
  SpecTree tree;
  if (!is_existing_directory(dir, fs)) return tree;
  WICK_TRY(walk_spec_files(
      dir, "",
      [&](SpecFileEntry entry) -> Status {
        // Built before `entry.spec_path` is moved from below. The read needs this path because a
        // name that is not UTF-8 differs on disk from its spec path.
        const std::filesystem::path file = entry.file(dir);
        WICK_ASSIGN(std::string bytes, with_reading_context(read_regular_file(file, fs), file));
        // When two names on disk read alike as spec paths, the one walked later replaces the
        // earlier.
        tree.insert_or_assign(std::move(entry.spec_path), std::move(bytes));
        return {};
      },
      fs));
  return tree;
}

Result<SpecTree> read_base_tree(const WorkingCopy& wc, FileSystem& fs) {
  return scan_spec_tree(base_tree_dir(wc.root), fs);
}

Result<SpecTree> read_spec_tree(const WorkingCopy& wc, FileSystem& fs) { return scan_spec_tree(wc.root, fs); }

Status write_tree_file(const std::filesystem::path& root, std::string_view spec_path, std::string_view bytes,
                       FileSystem& fs) {
  // Must come before make_directories, which could otherwise create directories through a link.
  WICK_TRY(refuse_links_below(root, spec_path, fs));
  const std::filesystem::path target = below(root, spec_path);
  WICK_TRY(make_directories(target.parent_path(), fs));
  return fs.replace_file(target, bytes);
}

Status remove_tree_file(const std::filesystem::path& root, std::string_view spec_path, FileSystem& fs) {
  WICK_TRY(refuse_links_below(root, spec_path, fs));
  const std::filesystem::path target = below(root, spec_path);
  struct stat st;
  // ENOENT and ENOTDIR mean the file is already gone; its empty parents are still removed.
  if (const int found = fs.lstat(target, st); found == 0) {
    if (!S_ISREG(st.st_mode)) return Error(target.string() + " is not a regular file");
    if (const int error = fs.unlink(target); error != 0) return writing_error(system_error(error), target);
  } else if (found != ENOENT && found != ENOTDIR) {
    return reading_error(system_error(found), target);
  }
  remove_empty_parents(root, spec_path, fs);
  return {};
}

void remove_empty_parents(const std::filesystem::path& root, std::string_view spec_path, FileSystem& fs) {
  const std::vector<std::string> root_parts = path_components(root);
  std::filesystem::path dir = below(root, spec_path).parent_path();
  // is_within also holds for the root itself, so the comparison of parts is what spares the root.
  while (!dir.empty() && path_components(dir) != root_parts && is_within(dir, root)) {
    // rmdir refuses a directory that still holds anything, which ends the
    // climb as well as a failure to remove it does.
    if (fs.remove_directory(dir) != 0) break;
    dir = dir.parent_path();
  }
}

}  // namespace wick
