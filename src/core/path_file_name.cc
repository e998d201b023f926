#include "core/path_file_name.h"

namespace wick {

std::optional<std::string> path_file_name(std::string_view path) {
  // Walk the components from the end, skipping empty ones (repeated or
  // trailing separators) and "." ones, which name the same directory.
  while (!path.empty()) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::string_view before = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
    if (last.empty() || last == ".") {
      if (slash == std::string_view::npos) return std::nullopt;
      path = before;
      continue;
    }
    if (last == "..") return std::nullopt;
    return std::string(last);
  }
  return std::nullopt;
}

}  // namespace wick
