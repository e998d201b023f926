/*
 * Does the work on the filters once, in the constructor, so that matches needs only set lookups.
 */
#include "workcopy/path_filter.h"

namespace wick {

PathFilter::PathFilter(const std::set<std::string>& filters) : selects_all_(filters.empty()) {
  for (const std::string& filter : filters) {
    if (filter.empty()) selects_all_ = true;
    exact_.insert(filter);
    std::string_view dir = filter;
    while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
    // The filter "/" is stored as "", which equals only the text before a leading '/': it selects
    // /etc/a.toml, not a/b.toml.
    directories_.emplace(dir);
  }
}

bool PathFilter::matches(std::string_view path) const {
  if (selects_all_ || exact_.contains(path)) return true;
  // For a/b/c.toml this looks up "a", then "a/b".
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
    if (directories_.contains(path.substr(0, slash))) return true;
  }
  return false;
}

}  // namespace wick
