// Temporary directories and whole-file helpers for tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace wick {

// A directory removed with everything in it when the object ends.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Reads a whole file; "" when it cannot be read.
std::string read_test_file(const std::filesystem::path& path);
// Creates or replaces a file with exactly `text`.
void write_test_file(const std::filesystem::path& path, const std::string& text);
// Every entry below `dir` (files and directories), relative, sorted.
std::vector<std::string> tree_entries(const std::filesystem::path& dir);

}  // namespace wick
