// Many files replaced together, each atomically, syncing in batches instead
// of twice per file: every file is staged as a temporary file beside its
// target (named as replace_file_atomically names its own); the commit makes
// all of them durable at once (one sync of each file system they lie on),
// renames each over its target, and syncs each directory it renamed into
// once. A kill or crash at any moment leaves each target old or new.
// Working copies change through their journal instead; tests and
// benchmarks lay out trees with this.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

class AtomicFileBatch {
 public:
  AtomicFileBatch() = default;
  // Removes the temporary files of a batch that was not committed.
  ~AtomicFileBatch();
  AtomicFileBatch(const AtomicFileBatch&) = delete;
  AtomicFileBatch& operator=(const AtomicFileBatch&) = delete;

  // Writes the temporary file of one target; it gets the old file's
  // permission bits when there is one. The parent directory must exist.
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

}  // namespace wick
