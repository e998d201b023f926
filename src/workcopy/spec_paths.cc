/*
 * Turns file-system paths into spec paths by their text alone, without touching the disk.
 * Comparisons work on lists of component names, so "/w/rootless" does not count as below
 * "/w/root". A command-line path is normalised first, then checked against the normalised root,
 * and last cut down to the part below it; the set form does this for one argument after another
 * and stops at the first failure.
 */
#include "workcopy/spec_paths.h"

#include "core/shown_text.h"
#include "core/unicode.h"
#include "workcopy/working_copy.h"

namespace wick {

std::filesystem::path normalize_path(const std::filesystem::path& path) {
  std::filesystem::path out;
  std::size_t names = 0;  // components of `out` that ".." may remove
  for (const auto& part : path) {
    const std::string text = part.string();
    if (text.empty() || text == ".") continue;
    // The root is kept but not counted in `names`, so ".." cannot remove it: "/a/../../b" drops
    // "a", ignores the second ".." and ends as "/b".
    if (part == path.root_directory() && names == 0 && out.empty()) {
      out /= part;
      continue;
    }
    if (text == "..") {
      if (names > 0) {
        out = out.parent_path();
        --names;
      }
      continue;
    }
    out /= part;
    ++names;
  }
  return out;
}

std::filesystem::path without_dot_components(const std::filesystem::path& path) {
  std::filesystem::path out;
  for (const auto& part : path) {
    if (part.empty() || part == ".") continue;
    out /= part;
  }
  // An empty path comes out as "." too.
  return out.empty() ? std::filesystem::path(".") : out;
}

std::vector<std::string> path_components(const std::filesystem::path& path) {
  std::vector<std::string> out;
  for (const auto& part : path) {
    std::string text = part.string();
    // A leading "." stays as a name, so "./a" gives {".", "a"} and is not within "a", while
    // "a/./b" gives {"a", "b"}.
    if (text.empty() || (text == "." && !out.empty())) continue;
    out.push_back(std::move(text));
  }
  return out;
}

namespace {

// How many leading components of `path` the root covers; nullopt when the
// root is not a prefix.
std::optional<std::size_t> prefix_length(const std::vector<std::string>& path, const std::vector<std::string>& root) {
  // Also keeps `path[i]` below in range.
  if (root.size() > path.size()) return std::nullopt;
  for (std::size_t i = 0; i < root.size(); ++i) {
    if (root[i] != path[i]) return std::nullopt;
  }
  return root.size();
}

}  // namespace

bool is_within(const std::filesystem::path& path, const std::filesystem::path& root) {
  return prefix_length(path_components(path), path_components(root)).has_value();
}

std::string relative_spec_path(const std::filesystem::path& root, const std::filesystem::path& path) {
  const std::vector<std::string> parts = path_components(path);
  const std::size_t skip = prefix_length(parts, path_components(root)).value_or(0);
  std::string out;
  for (std::size_t i = skip; i < parts.size(); ++i) {
    if (i > skip) out += '/';
    out += lossy_utf8(parts[i]);
  }
  return out;
}

Result<std::string> to_spec_path(const WorkingCopy& wc, const std::filesystem::path& cwd,
                                 const std::filesystem::path& arg) {
  // Both sides lose their ".." before the check; otherwise "/w/root/../x" would pass as below
  // "/w/root".
  const std::filesystem::path joined = normalize_path(cwd / arg);
  const std::filesystem::path root = normalize_path(wc.root);
  if (!is_within(joined, root)) {
    return Error(shown_path(arg.string()) + " is outside the working copy " + shown_path(wc.root.string()));
  }
  return relative_spec_path(root, joined);
}

Result<std::set<std::string>> spec_paths_of_arguments(const WorkingCopy& wc, const std::filesystem::path& cwd,
                                                      const std::vector<std::string>& args) {
  std::set<std::string> out;
  for (const std::string& arg : args) {
    WICK_ASSIGN(std::string path, to_spec_path(wc, cwd, arg));
    out.insert(std::move(path));
  }
  return out;
}

}  // namespace wick
