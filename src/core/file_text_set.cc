#include "core/file_text_set.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/bounded_read.h"
#include "core/fd_read.h"

namespace wick {
namespace {

// Whether the file at `path` is a regular file that holds `text` and
// nothing more. It is read in small pieces: the text is never held twice.
bool holds(const std::filesystem::path& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  bool same = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) == text.size();
  char buffer[65536];
  std::size_t at = 0;
  while (same) {
    const Result<std::size_t> n = read_up_to(fd, buffer, sizeof buffer);
    if (!n || *n == 0) {
      same = n && at == text.size();
      break;
    }
    same = *n <= text.size() - at && std::memcmp(text.data() + at, buffer, *n) == 0;
    at += *n;
  }
  ::close(fd);
  return same;
}

}  // namespace

std::variant<FileTextSet, FileTextSet::Failure> FileTextSet::read(std::span<const std::filesystem::path> paths,
                                                                  std::size_t max_bytes) {
  FileTextSet set;
  set.paths_.assign(paths.begin(), paths.end());
  set.texts_.reserve(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A path that stat cannot tell is read again, so that it is compared
    // when it turns out to be a file after all.
    struct stat st {};
    set.rereadable_.push_back(::stat(paths[i].c_str(), &st) != 0 || S_ISREG(st.st_mode));
    auto bytes = read_file_within(paths[i], max_bytes);
    if (!bytes) return Failure{i, std::move(bytes).error()};
    set.texts_.push_back(std::move(*bytes));
  }
  return set;
}

std::optional<std::size_t> FileTextSet::changed() const {
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    if (rereadable_[i] && !holds(paths_[i], texts_[i])) return i;
  }
  return std::nullopt;
}

}  // namespace wick
