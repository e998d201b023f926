// A file system that answers as another one does but for one call, as a
// disk, a network file system or a FUSE server fails one call: the calls
// an update makes are recorded by the step of the update they follow, and
// a test then fails each of them in turn, one per run, with an error such
// as EIO. It also answers as file systems that tell less than this
// machine's do: listings without entry types, renameat2's flags refused
// with another error than EINVAL, and no mount's number.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "workcopy/file_system.h"
#include "workcopy/update_steps.h"

namespace wick::testing {

// One call the file system was asked: by its name in FileSystem ("rename",
// "link" ...), the path it was asked of (the first one) and the last step
// the update passed before it.
struct FileSystemCall {
  std::string step;
  std::string call;
  std::filesystem::path path;

  bool operator==(const FileSystemCall&) const = default;
};

class FailingFileSystem final : public FileSystem {
 public:
  // Calls are named by their paths below `root`, where it is given, and
  // with the names made from a pattern (staging directories, probes) as
  // the pattern: the calls of one run name those of another.
  explicit FailingFileSystem(FileSystem& under, std::filesystem::path root = {})
      : under_(under), root_(std::move(root)) {}

  // The hook to give the update: it notes each step, then asks `then`.
  UpdateStepHook hook(UpdateStepHook then = {});

  // Answers the first call that matches `call` (as recorded, or with an
  // absolute path) with `error`.
  void fail(FileSystemCall call, int error);
  // Whether that call came.
  bool failed() const { return failed_; }
  // The step that came first after it; "" while none did.
  const std::string& step_after_failure() const { return step_after_failure_; }

  // The calls that change the file system, as they were made.
  const std::vector<FileSystemCall>& changes_made() const;

  // `before` hears each call that changes the file system as it comes,
  // before it is made: a test that holds it there plays commands running
  // at once in the order it chooses, and one that ends the process there
  // plays a command killed at that call.
  void before_each_change(std::function<void(const FileSystemCall&)> before) { before_change_ = std::move(before); }
  // `before` hears each call that changes nothing (a look, a read) as it
  // comes: a test plays there what another command does between two looks
  // of this one.
  void before_each_look(std::function<void(const FileSystemCall&)> before) { before_look_ = std::move(before); }

  // Every entry of a listing typed DT_UNKNOWN, as some file systems give
  // them (older XFS, some FUSE servers).
  void type_no_entries() { untyped_ = true; }
  // renameat2's flags refused with `error` (EOPNOTSUPP, ENOSYS ...).
  void refuse_rename_flags_with(int error) { flags_refused_with_ = error; }
  // No mount's number told (ENOTSUP), as on a kernel whose statx gives none
  // and whose mount table cannot be read.
  void tell_no_mount_ids() { mount_ids_told_ = false; }

  int lstat(const std::filesystem::path& path, struct stat& st) override;
  int stat(const std::filesystem::path& path, struct stat& st) override;
  int mount_id(const std::filesystem::path& path, std::uint64_t& id) override;
  int open(const std::filesystem::path& path, int flags, mode_t mode, int& fd) override;
  int open_at(int dir_fd, const std::string& relative, int flags, int& fd) override;
  int read_directory(int dir_fd, std::vector<DirectoryEntry>& entries) override;
  int stat_at(int dir_fd, const std::string& name, struct stat& st) override;
  int resolve(const std::filesystem::path& path, std::filesystem::path& resolved) override;
  int make_directory(const std::filesystem::path& dir) override;
  int make_unique_directory(std::string& pattern) override;
  int remove_directory(const std::filesystem::path& dir) override;
  int unlink(const std::filesystem::path& path) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to, RenameMode mode) override;
  int link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) override;
  int check_writable(const std::filesystem::path& dir) override;
  void sync_directory(const std::filesystem::path& dir) override;
  Status replace_file(const std::filesystem::path& path, std::string_view bytes,
                      std::optional<mode_t> mode = std::nullopt) override;
  Result<std::optional<FileLock>> lock(const std::filesystem::path& path, LockKind kind, std::chrono::milliseconds wait,
                                       bool read_only_ok) override;

 private:
  // The error to answer the call `call` of `path` with, 0 for none; a
  // call that changes the file system is recorded.
  int answer(std::string_view call, const std::filesystem::path& path, bool changes);

  // `path` as calls are named.
  std::filesystem::path named(const std::filesystem::path& path) const;

  FileSystem& under_;
  std::filesystem::path root_;
  std::string step_;
  // The changes made; those from `changes_named_` on by their paths as
  // they came, not named yet.
  mutable std::vector<FileSystemCall> changes_;
  mutable std::size_t changes_named_ = 0;
  std::optional<FileSystemCall> failing_;
  int error_ = 0;
  bool failed_ = false;
  std::string step_after_failure_;
  bool untyped_ = false;
  int flags_refused_with_ = 0;
  std::function<void(const FileSystemCall&)> before_change_;
  std::function<void(const FileSystemCall&)> before_look_;
  bool mount_ids_told_ = true;
};

}  // namespace wick::testing
