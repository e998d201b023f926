// Replacing a file whole, so that a reader (or a crash) sees either the old
// content or the new one, never a mix or a truncated file.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

// Writes `bytes` to a fresh temporary file in the target's directory, forces
// it to disk and renames it over `path`. The temporary file's name begins
// with "." and ends with ".tmp", so no directory scan takes it for a spec
// file, and it is unique, so two writers never share one.
//
// The new file gets `mode` when given (exactly, whatever the umask);
// otherwise the old file's permission bits when there is one, else the
// usual 0666 less the umask. The parent directory must exist. On failure
// the temporary file is removed and the target is left as it was; the
// error is the system's.
Status replace_file_atomically(const std::filesystem::path& path, std::string_view bytes,
                               std::optional<mode_t> mode = std::nullopt);

// Many files replaced together, each atomically, syncing in batches instead
// of twice per file: every file is staged as a temporary file beside its
// target; the commit makes all of them durable at once (one sync of each
// file system they lie on), renames each over its target, and syncs each
// directory it renamed into once. A kill or crash at any moment leaves each
// target old or new. Thousands of files (a checkout, an import) take a
// fraction of a second instead of seconds of per-file syncs.
class AtomicFileBatch {
 public:
  AtomicFileBatch() = default;
  // Removes the temporary files of a batch that was not committed.
  ~AtomicFileBatch();
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

  // Writes the temporary file of one target; its mode as
  // replace_file_atomically gives it. The parent directory must exist.
  Status stage(const std::filesystem::path& path, std::string_view bytes);
  // Syncs, then renames every staged file in staging order. The first
  // failure stops it: the files not yet renamed keep their old content, and
  // failed_target() names the target whose file failed. The error is the
  // system's.
  Status commit();
  // The target of the file whose sync or rename failed the last commit.
  const std::optional<std::filesystem::path>& failed_target() const { return failed_; }

 private:
  // Native path texts: a std::filesystem::path also keeps its parsed
  // components, which for thousands of files is megabytes.
  struct Staged {
    std::string temporary;
    std::string target;
  };
  // One open file on each file system written to, opened before anything
  // was written there, so that its sync reports every failed write since.
  struct FileSystem {
    dev_t device;
    int fd;
  };
  Status sync_staged();
  void close_file_systems();

  std::vector<Staged> staged_;
  std::vector<FileSystem> file_systems_;
  std::optional<std::filesystem::path> failed_;
};

// Makes a directory's entries (a rename into it) durable. Failures are
// ignored: some file systems cannot sync a directory.
void sync_directory(const std::filesystem::path& dir);

}  // namespace wick
