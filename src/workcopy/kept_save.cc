#include "workcopy/kept_save.h"

#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/stat.h>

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

}  // namespace

Result<std::optional<KeptSave>> keep_save_beside(const std::filesystem::path& root, const std::string& spec_path,
                                                 std::string_view running, const BeforeKeeping& before) {
  return keep_taken_save_beside(root, spec_path, root / spec_path, running, before);
}

Result<std::optional<KeptSave>> keep_taken_save_beside(const std::filesystem::path& root, const std::string& spec_path,
                                                       const std::filesystem::path& from, std::string_view running,
                                                       const BeforeKeeping& before) {
  const std::string suffix = ".saved-during-" + std::string(running);
  if (from != root / spec_path) WICK_TRY(make_directories((root / spec_path).parent_path()));
  for (int n = 1; n <= kMostKeptNames; ++n) {
    const std::string kept_as = with_suffix(spec_path, n == 1 ? suffix : suffix + "-" + std::to_string(n));
    if (exists_no_follow(root / kept_as)) continue;
    const KeptSave kept{spec_path, kept_as, std::string(running)};
    if (before) WICK_TRY(before(kept));
    if (rename_no_replace(from, root / kept_as) == 0) return std::optional<KeptSave>(kept);
    // Removed meanwhile: nothing to keep.
    if (errno == ENOENT) return std::optional<KeptSave>();
    if (errno != EEXIST) return writing_error(system_error(errno), root / kept_as);
  }
  return writing_error(Error("every name for a kept file is taken"), root / with_suffix(spec_path, suffix));
}

bool is_command_word(std::string_view word) {
  constexpr std::size_t kLongestWord = 16;
  if (word.empty() || word.size() > kLongestWord || word.front() == '-') return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return is_ascii_lower(c) || c == '-'; });
}

}  // namespace wick
