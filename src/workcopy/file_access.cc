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
Result<int> open_regular_file(const std::filesystem::path& path, struct stat& st) {
  // Non-blocking, so that a FIFO swapped in after a directory scan cannot
  // hang the open; the type is then checked on the open file itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return system_error(errno);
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

}  // namespace

Status check_regular_file(const std::filesystem::path& path) {
  struct stat st;
  WICK_ASSIGN(const int fd, open_regular_file(path, st));
  ::close(fd);
  return {};
}

Status read_regular_file_into(const std::filesystem::path& path, std::string& out) {
  out.clear();
  struct stat st;
  WICK_ASSIGN(const int fd, open_regular_file(path, st));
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

Result<std::string> read_regular_file(const std::filesystem::path& path) {
  std::string out;
  WICK_TRY(read_regular_file_into(path, out));
  return out;
}

bool exists_no_follow(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_regular_file_no_follow(const std::filesystem::path& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Status make_directories(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return writing_error(Error(io_error_text(ec)), dir);
  return {};
}

Status refuse_links_below(const std::filesystem::path& root, std::string_view relative) {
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
    if (::lstat(at.c_str(), &st) != 0) return {};  // nothing below a missing name
    if (S_ISLNK(st.st_mode)) return Error(at.string() + " is a symbolic link");
  }
  return {};
}

Status refuse_unless_kind(const std::filesystem::path& path, mode_t kind) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || (st.st_mode & S_IFMT) == kind) return {};
  if (S_ISLNK(st.st_mode)) return Error(path.string() + " is a symbolic link");
  return Error(path.string() + (kind == S_IFDIR ? " is not a directory" : " is not a regular file"));
}

int rename_no_replace(const std::filesystem::path& from, const std::filesystem::path& to, bool* checked_first) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (checked_first) *checked_first = true;
  if (exists_no_follow(to)) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

}  // namespace wick
