#include "workcopy/file_access.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/io_error.h"

namespace wick {
Result<std::string> read_regular_file(const std::filesystem::path& path) {
  // Non-blocking, so that a FIFO swapped in after a directory scan cannot
  // hang the open; the type is then checked on the open file itself.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return system_error(errno);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    return system_error(e);
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    return Error("not a regular file");
  }
  std::string out;
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return system_error(e);
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return out;
}

Status make_directories(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return Error(io_error_text(ec));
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

}  // namespace wick
