#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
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
Status fill_and_close(int fd, std::string_view bytes, std::optional<mode_t> mode, bool sync) {
  Status status;
  if (mode && ::fchmod(fd, *mode) != 0) {
    status = system_error(errno);
  } else {
    status = write_all(fd, bytes);
    if (status && sync && ::fsync(fd) != 0) status = system_error(errno);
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

namespace {

struct Temporary {
  int fd = -1;
  std::filesystem::path path;
};

// A new, unique, dot-led file beside `path`, open for writing.
Result<Temporary> create_temporary(const std::filesystem::path& path, mode_t create_mode) {
  const std::filesystem::path dir = path.parent_path();
  Temporary tmp;
  for (int attempt = 0; tmp.fd < 0; ++attempt) {
    tmp.path = dir / ("." + path.filename().string() + "." + random_suffix() + ".tmp");
    tmp.fd = ::open(tmp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
    if (tmp.fd < 0 && (errno != EEXIST || attempt >= 8)) return system_error(errno);
  }
  return tmp;
}

// Writes the temporary file of `path`, forces it to disk and closes it. The
// file is removed again on failure.
Result<std::filesystem::path> write_temporary(const std::filesystem::path& path, std::string_view bytes,
                                              std::optional<mode_t> mode) {
  const std::optional<mode_t> new_mode = mode_for(path, mode);
  // A file whose mode is set afterwards starts private, so that its content
  // is never readable with wider rights than it will have.
  WICK_ASSIGN(Temporary tmp, create_temporary(path, new_mode ? 0600 : 0666));
  Status status = fill_and_close(tmp.fd, bytes, new_mode, true);
  if (!status) {
    ::unlink(tmp.path.c_str());
    return std::move(status).error();
  }
  return tmp.path;
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                               std::optional<mode_t> mode) {
  WICK_ASSIGN(std::filesystem::path tmp, write_temporary(path, bytes, mode));
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return system_error(e);
  }
  sync_directory(path.parent_path());
  return {};
}

AtomicFileBatch::~AtomicFileBatch() {
  for (const Staged& s : staged_) ::unlink(s.temporary.c_str());
  close_file_systems();
}

void AtomicFileBatch::close_file_systems() {
  for (const FileSystem& fs : file_systems_) ::close(fs.fd);
  file_systems_.clear();
}

Status AtomicFileBatch::stage(const std::filesystem::path& path, std::string_view bytes) {
  const std::optional<mode_t> new_mode = mode_for(path, std::nullopt);
  WICK_ASSIGN(Temporary tmp, create_temporary(path, new_mode ? 0600 : 0666));
  struct stat st;
  if (::fstat(tmp.fd, &st) == 0 &&
      std::none_of(file_systems_.begin(), file_systems_.end(),
                   [&](const FileSystem& fs) { return fs.device == st.st_dev; })) {
    const int fd = ::fcntl(tmp.fd, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) file_systems_.push_back({st.st_dev, fd});
  }
  Status status = fill_and_close(tmp.fd, bytes, new_mode, false);
  if (!status) {
    ::unlink(tmp.path.c_str());
    return std::move(status).error();
  }
  staged_.push_back({tmp.path.native(), path.native()});
  return {};
}

Status AtomicFileBatch::sync_staged() {
  bool synced = true;
  for (const FileSystem& fs : file_systems_) synced = synced && ::syncfs(fs.fd) == 0;
  if (synced) return {};
  // Where a file system cannot be synced whole, each file is synced alone,
  // which also tells which of them failed.
  for (const Staged& s : staged_) {
    const int fd = ::open(s.temporary.c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::fsync(fd) == 0;
    const int e = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) {
      failed_ = s.target;
      return system_error(e);
    }
  }
  return {};
}

Status AtomicFileBatch::commit() {
  failed_.reset();
  if (staged_.empty()) return {};
  Status status = sync_staged();
  close_file_systems();
  if (!status) return status;
  std::size_t done = 0;
  for (; done < staged_.size(); ++done) {
    if (::rename(staged_[done].temporary.c_str(), staged_[done].target.c_str()) != 0) {
      status = system_error(errno);
      failed_ = staged_[done].target;
      break;
    }
  }
  std::vector<std::string_view> dirs;
  for (std::size_t i = 0; i < done; ++i) {
    const std::string_view target = staged_[i].target;
    const std::size_t slash = target.rfind('/');
    dirs.push_back(slash == std::string_view::npos ? std::string_view() : target.substr(0, std::max<std::size_t>(slash, 1)));
  }
  std::sort(dirs.begin(), dirs.end());
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  for (const std::string_view dir : dirs) sync_directory(std::filesystem::path(dir));
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(done));
  return status;
}

}  // namespace wick
