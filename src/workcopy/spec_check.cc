#include "workcopy/spec_check.h"

#include "core/unicode.h"

// Stand-in until the offline checks land: the path rule in full, and no
// file passing the content check.
namespace wick {

std::optional<std::string> canonical_text_if_valid(std::string_view, std::string_view) {
  return std::nullopt;
}

std::size_t spec_diagnostic_count(std::string_view, std::string_view) { return 1; }

bool is_spec_path(std::string_view path) {
  if (path.size() < 5 || path.size() > 1024 || !path.ends_with(".toml")) return false;
  if (path.front() == '/') return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end == start || path[start] == '.') return false;
    start = end + 1;
  }
  for (char32_t c : decode_utf8(path)) {
    if (c == U'\\' || c < 0x20 || (c >= 0x7f && c <= 0x9f)) return false;
  }
  return true;
}

}  // namespace wick
