// A fresh directory for one test, removed with everything in it at the end,
// with small helpers to lay files out in it.
#pragma once

#include <filesystem>
#include <string>

namespace wick::testing {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& relative) const { return path_ / relative; }

  // Writes a file below the directory, making its parents.
  void write(const std::string& relative, const std::string& content) const;
  // The file's content; "<missing>" when it cannot be read.
  std::string read(const std::string& relative) const;
  bool exists(const std::string& relative) const;

 private:
  std::filesystem::path path_;
};

}  // namespace wick::testing
