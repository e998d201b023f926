/*
 * Passes file system calls on to under_ and can make one chosen call fail instead. The hook keeps
 * step_ current, and answer() matches a call's name, step and path against failing_; a nonzero
 * result reaches the caller before under_ is touched. The update must be given the hook, or step_
 * stays empty and a failure set for a named step does not come. Calls by directory descriptor,
 * check_writable(), sync_directory() and lock() bypass answer(), so they are neither recorded nor
 * failed.
 */
#include "workcopy/testing/failing_file_system.h"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "core/io_error.h"

namespace wick::testing {

// The step is stored before `then` runs, so calls made from inside `then` count under the new
// step. The hook holds a pointer to this object and must not outlive it.
UpdateStepHook FailingFileSystem::hook(UpdateStepHook then) {
  return [this, then = std::move(then)](std::string_view step) {
    step_ = std::string(step);
    if (failed_ && step_after_failure_.empty()) step_after_failure_ = step_;
    return then ? then(step) : StepAction::Go;
  };
}

std::filesystem::path FailingFileSystem::named(const std::filesystem::path& path) const {
  const std::filesystem::path below = root_.empty() ? path : path.lexically_relative(root_);
  std::filesystem::path out;
  for (const std::filesystem::path& part : below) {
    std::string name = part.string();
    for (const std::string_view prefix : {".glimmerwick.stage-", ".stage-", ".left-", "probe-"}) {
      // The six letters, at the end or before a suffix (a probe's ".probe").
      const std::size_t end = prefix.size() + 6;
      // A name is replaced only if exactly six characters follow the prefix: probe-AbCdEf.probe
      // becomes probe-XXXXXX.probe, while .left-AbCdEfG stays as it is.
      if (name.size() >= end && name.starts_with(prefix) && (name.size() == end || name[end] == '.')) {
        name = std::string(prefix) + "XXXXXX" + name.substr(end);
      }
    }
    out /= name;
  }
  return out;
}

void FailingFileSystem::fail(FileSystemCall call, int error) {
  // A call as recorded is named already; one a test names, by its path.
  if (call.path.is_absolute()) call.path = named(call.path);
  failing_ = std::move(call);
  error_ = error;
  // Clearing both results arms the object again, so one instance can serve several failures in
  // turn.
  failed_ = false;
  step_after_failure_.clear();
}

int FailingFileSystem::answer(std::string_view call, const std::filesystem::path& path, bool changes) {
  // A call that changes nothing and is not the one to fail is not named:
  // most calls are looks, and naming one builds its path anew.
  if (!changes && before_look_) before_look_({step_, std::string(call), named(path)});
  // failed_ limits this to one failure: a retry of the same call goes through until fail() is
  // called again.
  const bool may_fail = !failed_ && failing_ && failing_->call == call && failing_->step == step_;
  if (!changes && !may_fail) return 0;
  // Recorded by the path as it came, named once the changes are asked for.
  if (changes) changes_.push_back({step_, std::string(call), path});
  // The change is in the list before the listener runs and before the failure is decided, so a
  // call that is made to fail is listed too.
  if (changes && before_change_) before_change_({step_, std::string(call), named(path)});
  if (!may_fail || failing_->path != named(path)) return 0;
  failed_ = true;
  return error_;
}

const std::vector<FileSystemCall>& FailingFileSystem::changes_made() const {
  // Each entry is named once, as a second naming would break it: with an absolute root_, the path
  // is then relative already and lexically_relative() gives an empty path. Changes made later are
  // appended unnamed until this is called again, so ask anew rather than keep the reference.
  for (; changes_named_ < changes_.size(); ++changes_named_) {
    changes_[changes_named_].path = named(changes_[changes_named_].path);
  }
  return changes_;
}

int FailingFileSystem::lstat(const std::filesystem::path& path, struct stat& st) {
  if (const int error = answer("lstat", path, false)) return error;
  return under_.lstat(path, st);
}

int FailingFileSystem::stat(const std::filesystem::path& path, struct stat& st) {
  if (const int error = answer("stat", path, false)) return error;
  return under_.stat(path, st);
}

int FailingFileSystem::mount_id(const std::filesystem::path& path, std::uint64_t& id) {
  if (const int error = answer("mount_id", path, false)) return error;
  if (!mount_ids_told_) return ENOTSUP;
  return under_.mount_id(path, id);
}

int FailingFileSystem::open(const std::filesystem::path& path, int flags, mode_t mode, int& fd) {
  // Only O_CREAT makes an open count as a change, even if the file exists; one that just truncates
  // is heard as a look.
  if (const int error = answer("open", path, (flags & O_CREAT) != 0)) return error;
  return under_.open(path, flags, mode, fd);
}

int FailingFileSystem::open_at(int dir_fd, const std::string& relative, int flags, int& fd) {
  return under_.open_at(dir_fd, relative, flags, fd);
}

int FailingFileSystem::read_directory(int dir_fd, std::vector<DirectoryEntry>& entries) {
  const int answered = under_.read_directory(dir_fd, entries);
  // The listing itself comes from under_; only the types are lost.
  if (untyped_) {
    for (DirectoryEntry& entry : entries) entry.type = DT_UNKNOWN;
  }
  return answered;
}

int FailingFileSystem::stat_at(int dir_fd, const std::string& name, struct stat& st) {
  return under_.stat_at(dir_fd, name, st);
}

int FailingFileSystem::resolve(const std::filesystem::path& path, std::filesystem::path& resolved) {
  if (const int error = answer("resolve", path, false)) return error;
  return under_.resolve(path, resolved);
}

int FailingFileSystem::make_directory(const std::filesystem::path& dir) {
  if (const int error = answer("make_directory", dir, true)) return error;
  return under_.make_directory(dir);
}

int FailingFileSystem::make_unique_directory(std::string& pattern) {
  // Named by the parent, so two of these calls in one directory and step share a name, and the
  // first is the one to fail.
  if (const int error = answer("make_unique_directory", std::filesystem::path(pattern).parent_path(), true)) {
    return error;
  }
  return under_.make_unique_directory(pattern);
}

int FailingFileSystem::remove_directory(const std::filesystem::path& dir) {
  if (const int error = answer("remove_directory", dir, true)) return error;
  return under_.remove_directory(dir);
}

int FailingFileSystem::unlink(const std::filesystem::path& path) {
  if (const int error = answer("unlink", path, true)) return error;
  return under_.unlink(path);
}

int FailingFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to, RenameMode mode) {
  const char* call = mode == RenameMode::Replacing      ? "rename"
                     : mode == RenameMode::NotReplacing ? "rename not replacing"
                                                        : "exchange";
  if (const int error = answer(call, from, true)) return error;
  // Asked after answer(), so a refused rename is still recorded, and a failure set for it wins
  // over the refusal.
  if (mode != RenameMode::Replacing && flags_refused_with_ != 0) return flags_refused_with_;
  return under_.rename(from, to, mode);
}

int FailingFileSystem::link(const std::filesystem::path& from, const std::filesystem::path& to) {
  // Named by the new name: the staged file is linked to several.
  if (const int error = answer("link", to, true)) return error;
  return under_.link(from, to);
}

int FailingFileSystem::list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) {
  if (const int error = answer("list_directory", dir, false)) return error;
  return under_.list_directory(dir, names);
}

int FailingFileSystem::check_writable(const std::filesystem::path& dir) { return under_.check_writable(dir); }

void FailingFileSystem::sync_directory(const std::filesystem::path& dir) { under_.sync_directory(dir); }

Status FailingFileSystem::replace_file(const std::filesystem::path& path, std::string_view bytes,
                                       std::optional<mode_t> mode) {
  if (const int error = answer("replace_file", path, true)) return system_error(error);
  return under_.replace_file(path, bytes, mode);
}

Result<std::optional<FileLock>> FailingFileSystem::lock(const std::filesystem::path& path, LockKind kind,
                                                        std::chrono::milliseconds wait, bool read_only_ok) {
  return under_.lock(path, kind, wait, read_only_ok);
}

}  // namespace wick::testing
