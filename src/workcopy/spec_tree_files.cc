#include "workcopy/spec_tree_files.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "core/atomic_file.h"
#include "core/io_error.h"
#include "workcopy/file_context.h"
#include "workcopy/spec_file_list.h"
#include "workcopy/spec_paths.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

std::filesystem::path below(const std::filesystem::path& root, std::string_view spec_path) {
  return root / std::filesystem::path(std::string(spec_path));
}

}  // namespace

Result<SpecTree> scan_spec_tree(const std::filesystem::path& dir) {
  SpecTree tree;
  if (!is_existing_directory(dir)) return tree;
  WICK_TRY(walk_spec_files(dir, "", [&](SpecFileEntry entry) -> Status {
    const std::filesystem::path file = entry.file(dir);
    WICK_ASSIGN(std::string bytes, with_reading_context(read_regular_file(file), file));
    tree.insert_or_assign(std::move(entry.spec_path), std::move(bytes));
    return {};
  }));
  return tree;
}

Result<SpecTree> read_base_tree(const WorkingCopy& wc) { return scan_spec_tree(base_tree_dir(wc.root)); }

Result<SpecTree> read_spec_tree(const WorkingCopy& wc) { return scan_spec_tree(wc.root); }

Status write_tree_file(const std::filesystem::path& root, std::string_view spec_path,
                       std::string_view bytes) {
  WICK_TRY(refuse_links_below(root, spec_path));
  const std::filesystem::path target = below(root, spec_path);
  WICK_TRY(make_directories(target.parent_path()));
  return with_writing_context(replace_file_atomically(target, bytes), target);
}

Status remove_tree_file(const std::filesystem::path& root, std::string_view spec_path) {
  WICK_TRY(refuse_links_below(root, spec_path));
  const std::filesystem::path target = below(root, spec_path);
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Error(target.string() + " is not a regular file");
    if (::unlink(target.c_str()) != 0) return system_error(errno);
  } else if (errno != ENOENT && errno != ENOTDIR) {
    return system_error(errno);
  }
  const std::vector<std::string> root_parts = path_components(root);
  std::filesystem::path dir = target.parent_path();
  while (!dir.empty() && path_components(dir) != root_parts && is_within(dir, root)) {
    // rmdir refuses a directory that still holds anything, which ends the
    // climb as well as a failure to remove it does.
    if (::rmdir(dir.c_str()) != 0) break;
    dir = dir.parent_path();
  }
  return {};
}

namespace {

// A fresh directory beside the base copy, removed again unless released.
class StagingDir {
 public:
  static Result<StagingDir> create(const std::filesystem::path& parent) {
    std::string pattern = (parent / ".base-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return system_error(errno);
    return StagingDir(pattern);
  }
  StagingDir(StagingDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  StagingDir& operator=(StagingDir&&) = delete;
  ~StagingDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit StagingDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

Status write_plain_file(const std::filesystem::path& target, std::string_view bytes) {
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return system_error(errno);
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      const int e = errno;
      ::close(fd);
      return system_error(e);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  if (::close(fd) != 0) return system_error(errno);
  return {};
}

// Puts `staged` in the place of `target`: an exchange when the target
// exists, so that the old copy stays whole until the new one is in place.
// Afterwards `staged` holds the old copy, for its owner to remove.
Status swap_into_place(const std::filesystem::path& staged, const std::filesystem::path& target) {
  struct stat st;
  if (::lstat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return system_error(errno);
    if (::rename(staged.c_str(), target.c_str()) != 0) return system_error(errno);
    return {};
  }
  if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) return {};
  if (errno != EINVAL && errno != ENOSYS) return system_error(errno);
  // A file system without the exchange: move the old copy aside first.
  std::string aside = (target.parent_path() / ".base-old-XXXXXX").string();
  if (::mkdtemp(aside.data()) == nullptr) return system_error(errno);
  const std::filesystem::path old_copy = std::filesystem::path(aside) / "base";
  if (::rename(target.c_str(), old_copy.c_str()) != 0) return system_error(errno);
  if (::rename(staged.c_str(), target.c_str()) != 0) {
    const int e = errno;
    ::rename(old_copy.c_str(), target.c_str());
    return system_error(e);
  }
  std::error_code ec;
  std::filesystem::remove_all(aside, ec);
  return {};
}

}  // namespace

Status write_base_tree(const WorkingCopy& wc, const SpecTree& tree) {
  WICK_TRY(refuse_links_below(wc.root, kBaseTreeRelative));
  const std::filesystem::path marker_dir = wc.root / kMarkerDir;
  WICK_TRY(make_directories(marker_dir));
  WICK_ASSIGN(StagingDir staging, StagingDir::create(marker_dir));
  for (const auto& [path, bytes] : tree) {
    const std::filesystem::path target = below(staging.path(), path);
    WICK_TRY(make_directories(target.parent_path()));
    WICK_TRY(with_writing_context(write_plain_file(target, bytes), target));
  }
  // One sync of the file system makes the whole copy durable before it is
  // renamed in; a sync per file would cost as much again as the writes.
  const int fd = ::open(staging.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::syncfs(fd);
    ::close(fd);
  }
  WICK_TRY(swap_into_place(staging.path(), base_tree_dir(wc.root)));
  sync_directory(marker_dir);
  return {};
}

}  // namespace wick
