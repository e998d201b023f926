#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "core/file_context.h"
#include "core/file_lock.h"
#include "core/io_error.h"
#include "core/text.h"

namespace wick {
namespace {

constexpr std::size_t kSuffixLength = 12;
// Writers hold a directory's lock for one file's write: far below this.
constexpr std::chrono::milliseconds kDirectoryLockWait{2000};

std::string random_suffix() {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  std::string suffix;
  for (std::size_t i = 0; i < kSuffixLength; ++i) suffix += kDigits[source() % 36];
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

// Fills the open temporary file and closes it; the descriptor is closed on
// every path.
Status fill_and_close(int fd, std::string_view bytes, std::optional<mode_t> mode) {
  Status status;
  if (mode && ::fchmod(fd, *mode) != 0) {
    status = system_error(errno);
  } else {
    status = write_all_fd(fd, bytes);
    if (status && ::fsync(fd) != 0) status = system_error(errno);
  }
  if (::close(fd) != 0 && status) status = system_error(errno);
  return status;
}

}  // namespace

bool is_temporary_of(std::string_view entry, std::string_view target) {
  const std::size_t fixed = 1 + target.size() + 1 + kSuffixLength + 4;
  if (target.empty() || entry.size() != fixed || entry.front() != '.' || !entry.ends_with(".tmp")) return false;
  if (entry.substr(1, target.size()) != target || entry[1 + target.size()] != '.') return false;
  for (char c : entry.substr(2 + target.size(), kSuffixLength)) {
    if (!(is_ascii_digit(c) || is_ascii_lower(c))) return false;
  }
  return true;
}

void remove_leftover_temporaries(const std::filesystem::path& path) {
  const std::string target = path.filename().string();
  const std::filesystem::path dir = path.parent_path().empty() ? "." : path.parent_path();
  std::error_code ec;
  std::vector<std::filesystem::path> leftovers;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (!is_temporary_of(it->path().filename().string(), target)) continue;
    std::error_code type_ec;
    if (it->is_regular_file(type_ec) && !it->is_symlink(type_ec)) leftovers.push_back(it->path());
  }
  for (const auto& leftover : leftovers) ::unlink(leftover.c_str());
}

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
  Status status = fill_and_close(tmp.fd, bytes, new_mode);
  if (!status) {
    ::unlink(tmp.path.c_str());
    return std::move(status).error();
  }
  return tmp.path;
}

Status replace_file(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  const std::optional<FileLock> dir_lock = FileLock::lock_directory(path.parent_path(), kDirectoryLockWait);
  if (dir_lock) remove_leftover_temporaries(path);
  WICK_ASSIGN(std::filesystem::path tmp, write_temporary(path, bytes, mode));
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    const int e = errno;
    ::unlink(tmp.c_str());
    return system_error(e);
  }
  sync_directory(path.parent_path());
  return {};
}

// The temporary file linked to `path`; false when the name is taken.
Result<bool> create_file(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  const std::optional<FileLock> dir_lock = FileLock::lock_directory(path.parent_path(), kDirectoryLockWait);
  if (dir_lock) remove_leftover_temporaries(path);
  WICK_ASSIGN(std::filesystem::path tmp, write_temporary(path, bytes, mode));
  const int linked = ::link(tmp.c_str(), path.c_str());
  const int e = errno;
  ::unlink(tmp.c_str());
  if (linked != 0) {
    if (e == EEXIST) return false;
    return system_error(e);
  }
  sync_directory(path.parent_path());
  return true;
}

}  // namespace

Status replace_file_atomically(const std::filesystem::path& path, std::string_view bytes, std::optional<mode_t> mode) {
  return with_writing_context(replace_file(path, bytes, mode), path);
}

Result<bool> create_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                                    std::optional<mode_t> mode) {
  return with_writing_context(create_file(path, bytes, mode), path);
}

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

}  // namespace

Status write_private_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                          const std::filesystem::path& shown) {
  const std::filesystem::path& named = shown.empty() ? path : shown;
  WICK_TRY(with_writing_context(make_private_dirs(path.parent_path()), named));
  // Earlier versions wrote through "<path>.tmp"; a leftover of an
  // interrupted write may hold a secret, so it goes.
  std::filesystem::path leftover = path;
  leftover += ".tmp";
  ::unlink(leftover.c_str());
  return with_writing_context(replace_file(path, bytes, mode), named);
}

namespace {

// The file a path names after its symbolic links; the path itself when it
// is none or dangles (the rename then replaces the link).
std::filesystem::path link_target(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  return ec ? path : target;
}

// Whether `path` is `base` or lies below it; both are canonical.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& base) {
  const std::filesystem::path rest = path.lexically_relative(base);
  return !rest.empty() && *rest.begin() != "..";
}

}  // namespace

Status refuse_links_out_of(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return Error(io_error_text(ec));
  std::filesystem::path at = root;
  for (const auto& name : path.lexically_relative(root)) {
    at /= name;
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return {};  // nothing below a missing name
    if (!S_ISLNK(st.st_mode)) continue;
    const std::filesystem::path target = std::filesystem::weakly_canonical(at, ec);
    // A link that cannot be resolved (a loop) leads nowhere: the writer
    // replaces it, as it does a dangling one.
    if (ec) return {};
    if (!is_within(target, base)) return Error(at.string() + " is a symbolic link leading out of " + root.string());
  }
  return {};
}

namespace {

Status write_host(const std::filesystem::path& path, std::string_view bytes, const HostFileRights& rights) {
  const std::filesystem::path target = link_target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return Error(io_error_text(ec));
  }
  mode_t mode = rights.mode;
  std::optional<uid_t> owner;
  std::optional<gid_t> group = rights.group;
  struct stat st;
  if (rights.keep_existing && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
    owner = st.st_uid;
    group = st.st_gid;
  }
  WICK_TRY(replace_file(target, bytes, mode));
  // The new file belongs to the writer; only a change of owner or group
  // needs the right to make it, so an unchanged one is left alone.
  if (::stat(target.c_str(), &st) != 0) return system_error(errno);
  const uid_t new_owner = owner.value_or(st.st_uid);
  const gid_t new_group = group.value_or(st.st_gid);
  if ((new_owner != st.st_uid || new_group != st.st_gid) && ::chown(target.c_str(), new_owner, new_group) != 0) {
    return system_error(errno);
  }
  return {};
}

}  // namespace

Status write_host_file(const std::filesystem::path& path, std::string_view bytes, const HostFileRights& rights) {
  return with_writing_context(write_host(path, bytes, rights), path);
}

}  // namespace wick
