// A tree of files read once and laid out again for each row of a table,
// as a recursive copy of it would lay it out (std::filesystem::copy with
// recursive and copy_symlinks): each directory made with its mode, each
// file written whole with its mode, each symbolic link made again. A
// table that starts every row from the same tree asks the kernel to read
// it once instead of once a row.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace wick::testing {

class TreeSnapshot {
 public:
  // What lies below `dir` now. Throws where it holds anything but
  // directories, regular files and symbolic links, which a copy refuses
  // too, or cannot be read.
  explicit TreeSnapshot(const std::filesystem::path& dir);

  // Lays the tree out below `dir`, which is there; what it names must not
  // be. Throws where the kernel refuses.
  void lay_out(const std::filesystem::path& dir) const;

 private:
  enum class Kind { Directory, File, Symlink };
  struct Entry {
    // Relative to the tree's top; a directory before what it holds.
    std::string relative;
    Kind kind;
    mode_t mode;
    // A file's bytes, or a link's target.
    std::string bytes;
  };
  std::vector<Entry> entries_;
};

}  // namespace wick::testing
