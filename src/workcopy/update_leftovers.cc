#include "workcopy/update_leftovers.h"

#include <unistd.h>

#include <map>
#include <set>
#include <system_error>

#include "core/atomic_file.h"
#include "core/text.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Staging directories of earlier versions, which switched the base copy
// alone.
constexpr std::string_view kOldStagePrefixes[] = {".base-old-", ".base-"};
// mkdtemp's six letters and digits.
constexpr std::size_t kStageSuffixLength = 6;

bool is_stage_name_of(std::string_view name, std::string_view prefix) {
  if (name.size() != prefix.size() + kStageSuffixLength || !name.starts_with(prefix)) return false;
  for (char c : name.substr(prefix.size())) {
    if (!is_ascii_alnum(c)) return false;
  }
  return true;
}

// What follows the target's name in a temporary file's: "." + 12 letters or
// digits + ".tmp".
constexpr std::size_t kTemporaryTail = 1 + 12 + 4;

// The target a temporary file's name is made from: the name without the
// leading "." and the tail.
std::string_view temporary_target(std::string_view name) { return name.substr(1, name.size() - 1 - kTemporaryTail); }

// A temporary file of any target.
bool is_any_temporary(std::string_view name) {
  return name.size() >= 2 + kTemporaryTail && is_temporary_of(name, temporary_target(name));
}

// What a killed writer can leave in `.glimmerwick`, and nothing else.
bool is_leftover(std::string_view name, bool is_dir) {
  if (!is_dir) return is_any_temporary(name);
  if (is_stage_name_of(name, kStagePrefix)) return true;
  for (std::string_view prefix : kOldStagePrefixes) {
    if (is_stage_name_of(name, prefix)) return true;
  }
  return false;
}

// The leftovers in `.glimmerwick`, links never among them.
std::vector<std::filesystem::path> marker_leftovers(const std::filesystem::path& root) {
  std::error_code ec;
  std::vector<std::filesystem::path> leftovers;
  for (std::filesystem::directory_iterator it(root / kMarkerDir, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    const bool is_dir = it->is_directory(type_ec) && !it->is_symlink(type_ec);
    const bool is_file = it->is_regular_file(type_ec) && !it->is_symlink(type_ec);
    if ((is_dir || is_file) && is_leftover(it->path().filename().string(), is_dir)) leftovers.push_back(it->path());
  }
  return leftovers;
}

}  // namespace

bool is_stage_name(std::string_view name) { return is_stage_name_of(name, kStagePrefix); }

bool has_marker_leftovers(const std::filesystem::path& root) { return !marker_leftovers(root).empty(); }

void remove_marker_leftovers(const std::filesystem::path& root) {
  std::error_code ec;
  for (const auto& leftover : marker_leftovers(root)) std::filesystem::remove_all(leftover, ec);
}

void remove_leftovers_of(const std::filesystem::path& root, const std::vector<std::string>& written) {
  std::map<std::filesystem::path, std::set<std::string>> by_dir;
  for (const std::string& path : written) {
    const std::filesystem::path target = root / path;
    by_dir[target.parent_path()].insert(target.filename().string());
  }
  for (const auto& [dir, names] : by_dir) {
    std::error_code ec;
    std::vector<std::filesystem::path> leftovers;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (!is_any_temporary(name)) continue;
      std::error_code type_ec;
      if (names.contains(std::string(temporary_target(name))) && it->is_regular_file(type_ec) &&
          !it->is_symlink(type_ec)) {
        leftovers.push_back(it->path());
      }
    }
    for (const auto& leftover : leftovers) ::unlink(leftover.c_str());
  }
}

}  // namespace wick
