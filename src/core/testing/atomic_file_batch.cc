/*
 * Replaces many files by writing temporaries first and renaming them later. stage() writes one
 * temporary beside its target and keeps a descriptor for each file system it meets; commit() syncs
 * through those descriptors, renames in staging order, then syncs the directories. staged_ holds
 * just the files not yet renamed, which is what the destructor unlinks.
 */
#include "core/testing/atomic_file_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <random>

#include "core/atomic_file.h"
#include "core/io_error.h"

namespace wick {
namespace {

// A fresh temporary file beside `path`, open for writing: "." + name + "."
// + 12 letters or digits + ".tmp", as is_temporary_of recognises.
Status create_temporary(const std::filesystem::path& path, mode_t create_mode, int& fd,
                        std::filesystem::path& temporary) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::random_device source;
  for (int attempt = 0;; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 12; ++i) suffix += kDigits[source() % 36];
    temporary = path.parent_path() / ("." + path.filename().string() + "." + suffix + ".tmp");
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, create_mode);
    if (fd >= 0) return {};
    // Only a name already taken is worth another draw, and after nine attempts that error is
    // returned too.
    if (errno != EEXIST || attempt >= 8) return system_error(errno);
  }
}

}  // namespace

AtomicFileBatch::~AtomicFileBatch() {
  for (const Staged& s : staged_) ::unlink(s.temporary.c_str());
  close_file_systems();
}

void AtomicFileBatch::close_file_systems() {
  for (const FileSystem& fs : file_systems_) ::close(fs.fd);
  file_systems_.clear();
}

Status AtomicFileBatch::stage(const std::filesystem::path& path, std::string_view bytes) {
  std::optional<mode_t> old_mode;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) old_mode = st.st_mode & 07777;
  int fd = -1;
  std::filesystem::path temporary;
  // A file whose mode is set afterwards starts private.
  WICK_TRY(create_temporary(path, old_mode ? 0600 : 0666, fd, temporary));
  // This overwrites st, so the old file's mode had to be saved before.
  if (::fstat(fd, &st) == 0 &&
      std::none_of(file_systems_.begin(), file_systems_.end(),
                   [&](const FileSystem& fs) { return fs.device == st.st_dev; })) {
    // The duplicate outlives the close of fd below, keeping the file system reachable for syncfs
    // at commit.
    const int dup = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (dup >= 0) file_systems_.push_back({st.st_dev, dup});
  }
  Status status;
  if (old_mode && ::fchmod(fd, *old_mode) != 0) status = system_error(errno);
  if (status) status = write_all_fd(fd, bytes);
  // The close runs even after a failed write, but its error counts only when there is no earlier
  // one.
  if (::close(fd) != 0 && status) status = system_error(errno);
  if (!status) {
    ::unlink(temporary.c_str());
    return status;
  }
  staged_.push_back({temporary.native(), path.native()});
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
    // Saved first, because close may overwrite errno.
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
  // Nothing has been renamed yet, so a failed sync leaves every target as it was.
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
    // For "/a" the slash is at 0, and the minimum length of 1 keeps "/" as the directory; a bare
    // name gives an empty one.
    dirs.push_back(slash == std::string_view::npos ? std::string_view() : target.substr(0, std::max<std::size_t>(slash, 1)));
  }
  std::sort(dirs.begin(), dirs.end());
  // unique drops only neighbouring duplicates, hence the sort before it.
  dirs.erase(std::unique(dirs.begin(), dirs.end()), dirs.end());
  for (const std::string_view dir : dirs) sync_directory(std::filesystem::path(dir));
  // The views in dirs point into these strings, so the entries go only after the directories are
  // synced. After a failed rename, that file and the later ones stay staged.
  staged_.erase(staged_.begin(), staged_.begin() + static_cast<std::ptrdiff_t>(done));
  return status;
}

}  // namespace wick
