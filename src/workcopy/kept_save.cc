#include "workcopy/kept_save.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "core/file_context.h"
#include "core/io_error.h"
#include "core/text.h"
#include "workcopy/file_access.h"

namespace wick {
namespace {

// Far more than one working copy ever gathers; past it something is wrong.
constexpr int kMostKeptNames = 1000;

// `spec_path` followed by `suffix`, its file name cut short where the
// two would pass what a file system takes for one name, between
// characters.
std::string with_suffix(const std::string& spec_path, const std::string& suffix) {
  const std::size_t slash = spec_path.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t end = spec_path.size();
  if (end - name_start + suffix.size() > NAME_MAX) {
    end = name_start + NAME_MAX - suffix.size();
    while (end > name_start && (static_cast<unsigned char>(spec_path[end]) & 0xC0) == 0x80) --end;
  }
  return spec_path.substr(0, end) + suffix;
}

// Copies the file at `from` to `to`, a new file on another file system
// (a target's directory mounted inside the working copy, the file taken
// into the stage before it was), made durable, then removes `from`; false,
// and nothing done, where a file lies at `to` already.
Result<bool> copy_across(FileSystem& fs, const std::filesystem::path& from, const std::filesystem::path& to) {
  struct stat st;
  if (const int error = fs.lstat(from, st); error != 0) return reading_error(system_error(error), from);
  WICK_ASSIGN(const std::string bytes, with_reading_context(read_regular_file(from, fs), from));
  int fd = -1;
  if (const int error = fs.open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd); error != 0) {
    if (error == EEXIST) return false;
    return writing_error(system_error(error), to);
  }
  Status written = write_all_fd(fd, bytes);
  if (written && (::fchmod(fd, st.st_mode & 07777) != 0 || ::fsync(fd) != 0)) written = system_error(errno);
  ::close(fd);
  if (!written) {
    fs.unlink(to);
    return writing_error(std::move(written).error(), to);
  }
  if (const int error = fs.unlink(from); error != 0) return writing_error(system_error(error), from);
  return true;
}

}  // namespace

Result<std::optional<KeptSave>> keep_save_beside(const std::filesystem::path& root, const std::string& spec_path,
                                                 std::string_view running, FileSystem& fs,
                                                 const FileSystemAbilities& can, const BeforeKeeping& before) {
  return keep_taken_save_beside(root, spec_path, root / spec_path, running, fs, can, before);
}

Result<std::optional<KeptSave>> keep_taken_save_beside(const std::filesystem::path& root, const std::string& spec_path,
                                                       const std::filesystem::path& from, std::string_view running,
                                                       FileSystem& fs, const FileSystemAbilities& can,
                                                       const BeforeKeeping& before) {
  const std::string suffix = ".saved-during-" + std::string(running);
  if (from != root / spec_path) WICK_TRY(make_directories((root / spec_path).parent_path(), fs));
  for (int n = 1; n <= kMostKeptNames; ++n) {
    const std::string kept_as = with_suffix(spec_path, n == 1 ? suffix : suffix + "-" + std::to_string(n));
    if (exists_no_follow(root / kept_as, fs)) continue;
    const KeptSave kept{spec_path, kept_as, std::string(running)};
    if (before) WICK_TRY(before(kept));
    const int moved = rename_without_replacing(fs, can, from, root / kept_as);
    if (moved == 0) return std::optional<KeptSave>(kept);
    // Removed meanwhile: nothing to keep.
    if (moved == ENOENT) return std::optional<KeptSave>();
    if (moved == EXDEV) {
      WICK_ASSIGN(const bool copied, copy_across(fs, from, root / kept_as));
      if (copied) return std::optional<KeptSave>(kept);
      continue;
    }
    if (moved != EEXIST) return writing_error(system_error(moved), root / kept_as);
  }
  return writing_error(Error("every name for a kept file is taken"), root / with_suffix(spec_path, suffix));
}

bool is_command_word(std::string_view word) {
  constexpr std::size_t kLongestWord = 16;
  if (word.empty() || word.size() > kLongestWord || word.front() == '-') return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return is_ascii_lower(c) || c == '-'; });
}

}  // namespace wick
