/*
 * Holds PathFilter to a table of written answers and to reference_match, which applies the same
 * rule without any sets. The first test checks both against the table, so the reference is itself
 * tested. The second crosses the filters of each row with the path of each row, which reaches
 * pairs that have no written answer.
 */
#include "workcopy/path_filter.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// The rule stated plainly: every filter compared with the path, one by one.
bool reference_match(std::string_view path, const std::set<std::string>& filters) {
  if (filters.empty()) return true;
  for (const std::string& filter : filters) {
    if (filter.empty() || filter == path) return true;
    std::string_view dir = filter;
    while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
    // The size test must come first, since it keeps the index within the path. The '/' test stops
    // "layers" from selecting layers2/a.toml. For the filter "/" the directory is empty, so the
    // path itself must begin with '/'.
    if (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/') return true;
  }
  return false;
}

struct Case {
  const char* name;
  std::set<std::string> filters;
  std::string path;
  bool selected;
};

// A trailing slash is dropped only for the directory lookup, not for the exact one. That is why
// the filter "a/" selects the path "a/" but not "a", while the filter "a" selects "a".
const Case kCases[] = {
    {"no filters select everything", {}, "a/b.toml", true},
    {"an empty filter selects everything", {"x.toml", ""}, "a/b.toml", true},
    {"a file", {"a/b.toml"}, "a/b.toml", true},
    {"another file", {"a/b.toml"}, "a/c.toml", false},
    {"a file is no directory", {"a/b.toml"}, "a/b.toml/c", true},
    {"a directory", {"a"}, "a/b.toml", true},
    {"a directory with a slash", {"a/"}, "a/b.toml", true},
    {"a directory with slashes", {"a//"}, "a/b.toml", true},
    {"a directory deeper down", {"a"}, "a/b/c/d.toml", true},
    {"a middle directory", {"a/b"}, "a/b/c/d.toml", true},
    {"the directory itself", {"a"}, "a", true},
    {"the directory itself with a slash", {"a/"}, "a", false},
    {"near miss: longer name", {"a/b"}, "a/bc", false},
    {"near miss: longer directory", {"a/b"}, "a/bc/d.toml", false},
    {"near miss: shorter name", {"a/bc"}, "a/b", false},
    {"near miss: shorter directory", {"a/bc"}, "a/b/c.toml", false},
    {"near miss: prefix of a file name", {"layers"}, "layers2/a.toml", false},
    {"a below-directory filter selects no parent", {"a/b"}, "a", false},
    {"one of several filters", {"x", "y/z", "a/b"}, "a/b/c.toml", true},
    {"none of several filters", {"x", "y/z", "a/bb"}, "a/b/c.toml", false},
    {"a slash alone selects absolute paths", {"/"}, "/etc/a.toml", true},
    {"a slash alone selects no relative path", {"/"}, "a/b.toml", false},
    {"doubled slashes in the path", {"a"}, "a//b.toml", true},
    {"doubled slashes in path and filter", {"a/"}, "a//b.toml", true},
    {"a path ending in a slash", {"a/"}, "a/", true},
    {"an empty path under a directory filter", {"a"}, "", false},
};

TEST(PathFilter, FilesDirectoriesAndNearMisses) {
  for (const Case& c : kCases) {
    // The row's name is printed on failure, as the loop gives no other hint of which row failed.
    EXPECT_EQ(PathFilter(c.filters).matches(c.path), c.selected) << c.name;
    EXPECT_EQ(reference_match(c.path, c.filters), c.selected) << c.name;
  }
}

// Every path of the table under every filter set of the table: the same
// answer as comparing the filters one by one.
TEST(PathFilter, SameAnswersAsComparingEachFilter) {
  for (const Case& filters : kCases) {
    const PathFilter filter(filters.filters);
    // The row's own `selected` does not apply here, because path and filters may come from
    // different rows.
    for (const Case& path : kCases) {
      EXPECT_EQ(filter.matches(path.path), reference_match(path.path, filters.filters))
          << path.path << " under the filters of: " << filters.name;
    }
  }
}

}  // namespace
}  // namespace wick
