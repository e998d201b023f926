// Many files of a spec tree written at once, outside any journal: how tests
// and benchmarks lay out or change a tree (a working copy's own writers go
// through its journal).
#pragma once

#include <filesystem>
#include <span>
#include <string_view>

#include "core/error.h"
#include "workcopy/spec_tree.h"

namespace wick::testing {

// One file for a batch write: its path below the root and its content.
struct TreeFileWrite {
  std::string_view spec_path;
  std::string_view bytes;
};

// Writes many files below `root` together (AtomicFileBatch), each file old
// or new at any moment, with one sync for all of them. A symbolic link on
// the way to any of them is refused before the first write; missing
// directories are made; a failed write gives "writing {}" with the full
// path of the file that failed.
Status write_tree_file_batch(const std::filesystem::path& root, std::span<const TreeFileWrite> files);

// Applies many changes below `root` (content to write, or nullopt to
// remove): symbolic links on the way to any of them are refused before the
// first change, removals come first, and the writes are committed together
// as write_tree_file_batch commits them.
Status write_tree_files(const std::filesystem::path& root, const Overlay& changes);

}  // namespace wick::testing
