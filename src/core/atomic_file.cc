#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>

#include "core/io_error.h"

namespace wick {
namespace {

std::string random_suffix() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  std::string suffix;
  for (int i = 0; i < 12; ++i) suffix += kDigits[source() % 36];
  return suffix;
}

// The mode to set on the new file; nullopt leaves the one that creation
// with 0666 and the umask gave.
std::optional<mode_t> mode_for(const std::filesystem::path& path, std::optional<mode_t> mode) {
  if (mode) return mode;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
  return std::nullopt;
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// Fills the open temporary file and closes it; the descriptor is closed on
// every path.
Status fill_and_close(int fd, std::string_view bytes, std::optional<mode_t> mode) {
  Status status;
  if (mode && ::fchmod(fd, *mode) != 0) {
    status = system_error(errno);
  } else {
    status = write_all(fd, bytes);
    if (status && ::fsync(fd) != 0) status = system_error(errno);
  }
  if (::close(fd) != 0 && status) status = system_error(errno);
  return status;
}

}  // namespace

void sync_directory(const std::filesystem::path& dir) {
  const std::filesystem::path target = dir.empty() ? "." : dir;
  const int fd = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

Status replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                               std::optional<mode_t> mode) {
  const std::optional<mode_t> new_mode = mode_for(path, mode);
  // A file whose mode is set afterwards starts private, so that its content
  // is never readable with wider rights than it will have.
  const mode_t create_mode = new_mode ? 0600 : 0666;
  const std::filesystem::path dir = path.parent_path();
  std::filesystem::path tmp;
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    tmp = dir / ("." + path.filename().string() + "." + random_suffix() + ".tmp");
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
    if (fd < 0 && (errno != EEXIST || attempt >= 8)) return system_error(errno);
  }
  Status status = fill_and_close(fd, bytes, new_mode);
  if (status && ::rename(tmp.c_str(), path.c_str()) != 0) status = system_error(errno);
  if (!status) {
    ::unlink(tmp.c_str());
    return status;
  }
  sync_directory(dir);
  return {};
}

}  // namespace wick
