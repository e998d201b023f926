/*
 * Tries the filters in turn by plain prefix comparison, without wildcards; the first match
 * decides.
 */
#include "output/path_filter.h"

namespace wick {

bool path_matches_filter(std::string_view path, const std::set<std::string>& filters) {
  if (filters.empty()) return true;
  for (const std::string& filter : filters) {
    if (filter.empty() || filter == path) return true;
    std::string_view dir = filter;
    while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
    // The size check keeps path[dir.size()] in range. A filter "/" leaves `dir` empty and so
    // matches just paths that begin with a slash.
    if (path.size() > dir.size() && path.starts_with(dir) && path[dir.size()] == '/') return true;
  }
  return false;
}

}  // namespace wick
