/*
 * Sorts what a write would overwrite by the cheapest check first: file type and size, then content
 * against the new bytes, then content against the base copy. Both content checks read through one
 * helper that takes only a regular file of the expected size, so a file whose size changes between
 * the check and the read counts as different instead of being compared in part.
 */
#include "workcopy/replaced_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "core/fd_read.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/file_access.h"

namespace wick {
namespace {

// The content of the regular file at `path` when it is exactly `size`
// bytes long; nullopt when it is missing, not a regular file, or of
// another size. Nothing beyond `size` is read.
Result<std::optional<std::string>> content_of_size(const std::filesystem::path& path, std::size_t size,
                                                   FileSystem& fs) {
  int fd = -1;
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, and O_NOFOLLOW
  // makes a link at the path fail with ELOOP, which counts as no content.
  if (const int error = fs.open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0, fd); error != 0) {
    if (error == ENOENT || error == ELOOP || error == ENOTDIR) return std::optional<std::string>();
    return system_error(error);
  }
  struct stat st;
  std::optional<std::string> content;
  Status status;
  // Asked of the open descriptor, so that type and size belong to the file being read even if the
  // path names another one by now.
  if (::fstat(fd, &st) != 0) {
    status = system_error(errno);
  } else if (S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == size) {
    // For size 0 the buffer still has one byte, so an empty file gives an empty string and not
    // nullopt.
    content.emplace(size + 1, '\0');
    // One byte more is asked for, to see that the file ends there.
    Result<std::size_t> used = read_up_to(fd, content->data(), content->size());
    if (!used) {
      status = std::move(used).error();
      content.reset();
    } else if (*used == size) {
      content->resize(size);
    } else {
      content.reset();  // it grew or shrank meanwhile
    }
  }
  ::close(fd);
  // The error waits in `status` until here so that the descriptor is closed on the failing paths
  // too.
  if (!status) return reading_error(std::move(status).error(), path);
  return content;
}

std::optional<std::size_t> regular_size(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  if (fs.lstat(path, st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::size_t>(st.st_size);
}

}  // namespace

Result<Replacement> replacement_of(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                                   std::string_view spec_path, std::string_view content, FileSystem& fs) {
  const std::filesystem::path target = root / std::filesystem::path(std::string(spec_path));
  const std::optional<std::size_t> size = regular_size(target, fs);
  if (!size) return Replacement::Nothing;
  // "new\n" against "new\n\n" is 4 bytes against 5, so the target is not read for this check.
  if (*size == content.size()) {
    WICK_ASSIGN(std::optional<std::string> now, content_of_size(target, content.size(), fs));
    if (now && *now == content) return Replacement::Same;
  }
  WICK_ASSIGN(bool unchanged, unchanged_since_base(root, base_dir, spec_path, fs));
  return unchanged ? Replacement::Unchanged : Replacement::LocalWork;
}

Result<bool> unchanged_since_base(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                                  std::string_view spec_path, FileSystem& fs) {
  // An empty `base_dir` joined with the relative path would name a file below the current
  // directory.
  if (base_dir.empty()) return false;
  const std::filesystem::path relative(std::string{spec_path});
  const std::filesystem::path target = root / relative;
  const std::optional<std::size_t> size = regular_size(target, fs);
  // `size` holds a value by the second test, so a file missing from the base copy (nullopt)
  // compares unequal.
  if (!size || regular_size(base_dir / relative, fs) != size) return false;
  WICK_ASSIGN(std::optional<std::string> kept, content_of_size(base_dir / relative, *size, fs));
  WICK_ASSIGN(std::optional<std::string> now, content_of_size(target, *size, fs));
  // Either is nullopt when its file went away or changed size since the check above; that counts
  // as changed, so the file is treated as local work.
  return kept && now && *kept == *now;
}

Error local_work_refusal(const std::vector<std::string>& paths, std::string_view instead) {
  std::string listed;
  for (const std::string& path : paths) listed += (listed.empty() ? "" : ", ") + path;
  if (paths.size() == 1) {
    return Error("refusing to replace " + listed +
                 ": it is new or changed since the base revision, and its content is found nowhere else; " +
                 std::string(instead) + ", or remove the file first");
  }
  return Error("refusing to replace " + std::to_string(paths.size()) +
               " files that are new or changed since the base revision, and whose content is found nowhere else: " +
               listed + "; " + std::string(instead) + ", or remove the files first");
}

}  // namespace wick
