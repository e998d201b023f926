// Which spec paths a set of command-line filters selects.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace wick {

// Selects a path when there are no filters, or one filter is "", equals the
// path, or names a directory above it ("layers" and "layers/" select
// layers/a.toml, not layers2/a.toml). Built once for many paths: a path is
// looked up by itself and by each of its parent directories, so the cost of
// a match grows with the path's depth, not with the number of filters.
class PathFilter {
 public:
  explicit PathFilter(const std::set<std::string>& filters);

  bool matches(std::string_view path) const;

 private:
  bool selects_all_ = false;
  // The filters as given, matched against the whole path.
  std::set<std::string, std::less<>> exact_;
  // The filters without trailing '/', matched against the text before each
  // '/' of the path.
  std::set<std::string, std::less<>> directories_;
};

}  // namespace wick
