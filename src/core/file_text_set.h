// Many files' texts held at once, for a command that reads hundreds of files
// together (`mib`). Regular files are mapped, not copied: copying 2 MB of
// module text into the program's own memory costs a page fault per page,
// where a mapping of files in the page cache takes one per 16 pages. A file
// that another process truncates while it is mapped does not end the
// command with SIGBUS: while a set lives, a handler of that signal puts zero
// bytes where the file's pages were gone, and the set tells which files
// changed so (truncated()), so that the caller can refuse them.
#pragma once

#include <cstddef>
#include <deque>
#include <filesystem>
#include <memory>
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

  // Every file of `paths`, each within `max_bytes` as read_file_within reads
  // it. Files that are not regular are read into memory; so are all files of
  // a set made while another set lives.
  static std::variant<FileTextSet, Failure> read(std::span<const std::filesystem::path> paths, std::size_t max_bytes);

  FileTextSet();
  FileTextSet(FileTextSet&& other) noexcept;
  FileTextSet& operator=(FileTextSet&& other) noexcept;
  FileTextSet(const FileTextSet&) = delete;
  FileTextSet& operator=(const FileTextSet&) = delete;
  ~FileTextSet();

  // The text of the i-th file, valid while the set lives.
  std::string_view text(std::size_t i) const { return texts_[i]; }
  // The index of the first file found shorter than when it was mapped: its
  // text holds zero bytes from some page on.
  std::optional<std::size_t> truncated() const;

  // The mapped files, with what the signal handler needs of them.
  struct Mappings;

 private:
  std::unique_ptr<Mappings> mappings_;
  std::deque<std::string> own_;  // a deque: the views stay valid as it grows
  std::vector<std::string_view> texts_;
};

}  // namespace wick
