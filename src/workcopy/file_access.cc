#include "workcopy/file_access.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "core/bounded_read.h"
#include "core/fd_read.h"
#include "core/file_context.h"
#include "core/io_error.h"

namespace wick {
namespace {

// The file open for reading, when it is a regular file within the bound;
// `st` its status. A file past the bound is refused before any of it is
// read: a sparse file of gigabytes would otherwise be held whole.
Result<int> open_regular_file(const std::filesystem::path& path, struct stat& st, FileSystem& fs) {
  // Non-blocking, so that a FIFO swapped in after a directory scan cannot
  // hang the open; the type is then checked on the open file itself.
  int fd = -1;
  if (const int error = fs.open(path, O_RDONLY | O_NONBLOCK, 0, fd); error != 0) return system_error(error);
  Status usable;
  if (::fstat(fd, &st) != 0) {
    usable = system_error(errno);
  } else if (!S_ISREG(st.st_mode)) {
    usable = Error("not a regular file");
  } else if (static_cast<std::uint64_t>(std::max<off_t>(st.st_size, 0)) > kWorkingCopyFileLimit) {
    usable = Error(FileTooLarge(kWorkingCopyFileLimit));
  }
  if (usable) return fd;
  ::close(fd);
  return std::move(usable).error();
}

// Makes `dir` and its missing ancestors; the error number of the first
// that fails.
int make_missing_directories(const std::filesystem::path& dir, FileSystem& fs) {
  struct stat st;
  if (const int found = fs.lstat(dir, st); found == 0) {
    // A link to a directory is taken as one, as mkdir below it follows it.
    return S_ISDIR(st.st_mode) || S_ISLNK(st.st_mode) ? 0 : ENOTDIR;
  } else if (found != ENOENT) {
    return found;
  }
  const std::filesystem::path parent = dir.parent_path();
  if (!parent.empty() && parent != dir) {
    if (const int error = make_missing_directories(parent, fs); error != 0) return error;
  }
  const int made = fs.make_directory(dir);
  return made == EEXIST ? 0 : made;
}

}  // namespace

Status check_regular_file(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  WICK_ASSIGN(const int fd, open_regular_file(path, st, fs));
  ::close(fd);
  return {};
}

Status read_regular_file_into(const std::filesystem::path& path, std::string& out, FileSystem& fs) {
  out.clear();
  struct stat st;
  WICK_ASSIGN(const int fd, open_regular_file(path, st, fs));
  Result<bool> within = read_open_file_within_limit(fd, static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)), out);
  ::close(fd);
  if (!within) {
    out.clear();
    return std::move(within).error();
  }
  if (!*within) return Error(FileTooLarge(kWorkingCopyFileLimit));
  return {};
}

Result<bool> read_open_file_within_limit(int fd, std::size_t size, std::string& out) {
  std::size_t used = 0;
  out.resize(size + 1);
  for (;;) {
    if (used == out.size()) {
      if (used > kWorkingCopyFileLimit) break;
      out.resize(std::min(out.size() * 2, kWorkingCopyFileLimit + 1));
    }
    Result<std::size_t> n = read_up_to(fd, out.data() + used, out.size() - used);
    if (!n) {
      out.clear();
      return std::move(n).error();
    }
    const bool ended = used + *n < out.size();
    used += *n;
    if (ended) break;
  }
  if (used > kWorkingCopyFileLimit) {
    out.clear();
    return false;
  }
  out.resize(used);
  return true;
}

Result<std::string> read_regular_file(const std::filesystem::path& path, FileSystem& fs) {
  std::string out;
  WICK_TRY(read_regular_file_into(path, out, fs));
  return out;
}

bool exists_no_follow(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  return fs.lstat(path, st) == 0;
}

bool is_regular_file_no_follow(const std::filesystem::path& path, FileSystem& fs) {
  struct stat st;
  return fs.lstat(path, st) == 0 && S_ISREG(st.st_mode);
}

Status make_directories(const std::filesystem::path& dir, FileSystem& fs) {
  if (dir.empty()) return {};
  if (const int error = make_missing_directories(dir, fs); error != 0) return writing_error(system_error(error), dir);
  return {};
}

Status refuse_links_below(const std::filesystem::path& root, std::string_view relative, FileSystem& fs) {
  std::filesystem::path at = root;
  std::size_t start = 0;
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string_view name = relative.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    at /= std::string(name);
    struct stat st;
    if (fs.lstat(at, st) != 0) return {};  // nothing below a missing name
    if (S_ISLNK(st.st_mode)) return Error(at.string() + " is a symbolic link");
  }
  return {};
}

Status refuse_unless_kind(const std::filesystem::path& path, mode_t kind, FileSystem& fs) {
  struct stat st;
  if (fs.lstat(path, st) != 0 || (st.st_mode & S_IFMT) == kind) return {};
  if (S_ISLNK(st.st_mode)) return Error(path.string() + " is a symbolic link");
  return Error(path.string() + (kind == S_IFDIR ? " is not a directory" : " is not a regular file"));
}

}  // namespace wick
