// Many files' texts held at once, for a command that reads several files
// together and prints what it makes of them (`mib`). Each file is read into
// memory, not mapped: a mapped file that another process cuts or saves again
// changes the bytes under the reader, and a text in the program's own
// memory stays what was read. Before it prints, the command asks the set
// whether each file still holds its text, so that it prints nothing made of
// bytes a file no longer holds.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"

namespace wick {

class FileTextSet {
 public:
  // Which file could not be read, and why (the errors of read_file_within).
  struct Failure {
    std::size_t index;
    Error error;
  };

  // Every file of `paths`, in their order, each read as read_file_within
  // reads it within `max_bytes`.
  static std::variant<FileTextSet, Failure> read(std::span<const std::filesystem::path> paths, std::size_t max_bytes);

  FileTextSet() = default;
  FileTextSet(FileTextSet&& other) noexcept = default;
  FileTextSet& operator=(FileTextSet&& other) noexcept = default;
  FileTextSet(const FileTextSet&) = delete;
  FileTextSet& operator=(const FileTextSet&) = delete;

  // The path and the text of the i-th file; the text is valid while the
  // set lives, moved or not.
  const std::filesystem::path& path(std::size_t i) const { return paths_[i]; }
  std::string_view text(std::size_t i) const { return texts_[i]; }

  // The index of the first file whose path no longer holds its text, read
  // again and compared byte for byte: cut, grown, written over or gone. A
  // file that was not a regular file (a FIFO, a device) gives what it gives
  // once and is taken as read.
  std::optional<std::size_t> changed() const;

 private:
  std::vector<std::filesystem::path> paths_;
  std::vector<std::string> texts_;
  // Per file, whether it is read again by changed().
  std::vector<bool> rereadable_;
};

}  // namespace wick
