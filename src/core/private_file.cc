#include "core/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/io_error.h"

namespace wick {
namespace {

// Makes the directory and its missing ancestors, each new one 0700.
Status make_private_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return system_error(ENOTDIR);
  }
  if (dir.has_parent_path() && dir.parent_path() != dir) WICK_TRY(make_private_dirs(dir.parent_path()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
  return {};
}

// Fills the open temporary file and closes it; the descriptor is closed
// on every path.
Status fill_and_close(int fd, std::string_view bytes, mode_t mode) {
  Status status;
  if (::fchmod(fd, mode) != 0) {
    status = system_error(errno);
  } else {
    status = write_all_fd(fd, bytes);
    if (status && ::fsync(fd) != 0) status = system_error(errno);
  }
  if (::close(fd) != 0 && status) status = system_error(errno);
  return status;
}

}  // namespace

Status write_private_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  WICK_TRY(make_private_dirs(path.parent_path()));
  std::filesystem::path tmp = path;
  tmp += ".tmp";
  // A leftover from an interrupted write; whatever it holds goes.
  ::unlink(tmp.c_str());
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd < 0) return system_error(errno);
  Status status = fill_and_close(fd, bytes, mode);
  if (status && ::rename(tmp.c_str(), path.c_str()) != 0) status = system_error(errno);
  if (!status) {
    ::unlink(tmp.c_str());
    return status;
  }
  // Make the rename itself durable. Some file systems cannot sync a
  // directory; the file is in place either way.
  std::filesystem::path dir = path.has_parent_path() ? path.parent_path() : ".";
  int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace wick
