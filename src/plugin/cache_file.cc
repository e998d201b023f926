#include "plugin/cache_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include "core/file_lock.h"
#include "plugin/plugin_error.h"

namespace wick {
namespace {

std::atomic<std::uint64_t> temp_file_counter{0};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether the process may still be writing: running, or not ours to ask.
bool process_running(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH; }

Error cache_error(const std::filesystem::path& path, int errno_value) {
  return plugin_error(PluginError::cache(path, std::error_code(errno_value, std::generic_category())));
}

}  // namespace

std::string cache_temp_name() {
  return "tmp" + std::to_string(::getpid()) + "-" + std::to_string(temp_file_counter.fetch_add(1));
}

std::optional<long> cache_temp_pid(std::string_view name) {
  if (!name.starts_with("tmp")) return std::nullopt;
  name.remove_prefix(3);
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view pid_text = name.substr(0, dash);
  if (!all_digits(pid_text) || !all_digits(name.substr(dash + 1))) return std::nullopt;
  long pid = 0;
  const auto [end, ec] = std::from_chars(pid_text.data(), pid_text.data() + pid_text.size(), pid);
  if (ec != std::errc() || end != pid_text.data() + pid_text.size() || pid <= 0) return std::nullopt;
  return pid;
}

void remove_stale_cache_temps(const std::filesystem::path& dir) {
  // Earlier versions staged downloads as ".{name}.{random}.tmp" and held the
  // directory's lock for the life of such a file: with the lock free, none
  // is being written.
  const std::optional<FileLock> earlier_writers = FileLock::lock_directory(dir, std::chrono::milliseconds(0));
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) return;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) return;
    const std::filesystem::path& path = it->path();
    const std::string name = path.filename().string();
    if (earlier_writers && name.starts_with(".") && name.ends_with(".tmp")) {
      ::unlink(path.c_str());
      continue;
    }
    const std::optional<long> pid = cache_temp_pid(name);
    // A writer creates its temporary before it locks it: in between, only
    // its process id tells that it lives.
    if (!pid || process_running(*pid)) continue;
    Fd file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0 || ::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    ::unlink(path.c_str());
  }
}

namespace {

// One directory of the cache's own, made in place of whatever else stands
// there. A few rounds, for another process making or removing it at the
// same time.
Status ensure_own_dir(const std::filesystem::path& dir) {
  int last = 0;
  for (int round = 0; round < 3; ++round) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) return {};
      if (::unlink(dir.c_str()) != 0 && errno != ENOENT) return cache_error(dir, errno);
    } else if (errno != ENOENT) {
      return cache_error(dir, errno);
    }
    if (::mkdir(dir.c_str(), 0777) == 0) return {};
    last = errno;
    if (last != EEXIST) return cache_error(dir, last);
  }
  return cache_error(dir, last);
}

}  // namespace

Status ensure_cache_dir(const std::filesystem::path& root, const std::filesystem::path& below) {
  std::error_code ec;
  std::filesystem::create_directories(root, ec);
  if (ec) return plugin_error(PluginError::cache(root, ec));
  std::filesystem::path dir = root;
  for (const std::filesystem::path& part : below) {
    dir /= part;
    WICK_TRY(ensure_own_dir(dir));
  }
  return {};
}

int rename_into_cache(const std::filesystem::path& temp, const std::filesystem::path& target) {
  if (::rename(temp.c_str(), target.c_str()) == 0) return 0;
  const int e = errno;
  if (e != EISDIR && e != ENOTEMPTY && e != EEXIST) return e;
  struct stat st {};
  if (::lstat(target.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return e;
  std::error_code ignored;
  std::filesystem::remove_all(target, ignored);
  return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : errno;
}

Status write_cache_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes, bool durable) {
  const std::filesystem::path temp = target.parent_path() / cache_temp_name();
  Fd file{::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644)};
  if (file.fd < 0) return cache_error(temp, errno);
  ::flock(file.fd, LOCK_EX);
  auto fail = [&](int errno_value) {
    ::unlink(temp.c_str());
    return cache_error(temp, errno_value);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno);
    done += static_cast<std::size_t>(n);
  }
  if (durable && ::fsync(file.fd) != 0) return fail(errno);
  // Closing can be where a full disk shows; the lock goes with it, and the
  // running process keeps the temporary from removal until the rename.
  const int closed = ::close(std::exchange(file.fd, -1));
  if (closed != 0) return fail(errno);
  if (const int e = rename_into_cache(temp, target); e != 0) {
    ::unlink(temp.c_str());
    return cache_error(target, e);
  }
  if (durable) {
    Fd dir{::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
  }
  return {};
}

}  // namespace wick
