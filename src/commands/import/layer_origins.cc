/*
 * Works out which input files stand behind one imported layer by trying several readings of its
 * source in turn. An explicit file list wins, then an input that is itself a file, then the source
 * as a single file name, then the source split at commas. The last two count only when every name
 * is a regular file below the input; otherwise the input's own path is the answer.
 */
#include "commands/import/layer_origins.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "commands/import/shared/import_targets.h"
#include "core/text.h"

namespace wick {
namespace {

bool is_regular_input(const std::filesystem::path& path) {
  // With an error code the check gives false on failure instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The canonical paths of the files, sorted, each once.
std::vector<std::string> canonical_sorted(const std::vector<std::filesystem::path>& files) {
  std::vector<std::string> canonical;
  for (const std::filesystem::path& file : files) canonical.push_back(canonical_input_path(file));
  std::sort(canonical.begin(), canonical.end());
  // unique drops only neighbouring duplicates, hence the sort before it.
  canonical.erase(std::unique(canonical.begin(), canonical.end()), canonical.end());
  return canonical;
}

// The canonical paths of `names` below `dir`, when each is a regular file.
std::optional<std::vector<std::string>> files_below(const std::filesystem::path& dir,
                                                    const std::vector<std::string_view>& names) {
  std::vector<std::filesystem::path> files;
  for (std::string_view name : names) {
    const std::filesystem::path file = dir / std::filesystem::path(std::string(name));
    // One name that fails gives up the whole list, so a partial set of origins is never returned.
    if (name.empty() || !is_regular_input(file)) return std::nullopt;
    files.push_back(file);
  }
  return canonical_sorted(files);
}

}  // namespace

std::vector<std::string> layer_origins(const std::filesystem::path& input, std::string_view source,
                                       const std::vector<std::string>& files) {
  if (!files.empty()) return canonical_sorted({files.begin(), files.end()});
  const std::vector<std::string> alone = {canonical_input_path(input)};
  if (is_regular_input(input)) return alone;
  // Tried before splitting, so that a single file called "a, b.conf" is not taken for two.
  if (auto one = files_below(input, {source})) return *one;
  std::vector<std::string_view> names = split_text(source, ',');
  for (std::size_t i = 1; i < names.size(); ++i) {
    // "a.yml, b.yml" splits into "a.yml" and " b.yml"; one space goes, and any further one stays
    // part of the name.
    if (names[i].starts_with(' ')) names[i].remove_prefix(1);
  }
  if (auto several = files_below(input, names)) return *several;
  return alone;
}

}  // namespace wick
