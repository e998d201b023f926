#include "commands/import/import_prefix.h"

#include <string>
#include <vector>

#include "core/unicode.h"
#include "grammar/usage_error.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

constexpr std::string_view kExample = "name a directory of the working copy, such as layers/imported";

// The segments that name a directory: "" and "." left out.
std::vector<std::string_view> named_segments(std::string_view path) {
  std::vector<std::string_view> segments;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view segment = path.substr(start, end - start);
    if (!segment.empty() && segment != ".") segments.push_back(segment);
    start = end + 1;
  }
  return segments;
}

Error invalid_prefix(std::string_view prefix, std::string_view why) {
  return usage_error("invalid --prefix " + quoted(prefix) + ": " + std::string(why));
}

}  // namespace

Status check_import_prefix(std::string_view prefix) {
  const std::string_view trimmed = trim(prefix);
  if (trimmed.empty()) return invalid_prefix(prefix, kExample);
  for (char32_t c : decode_utf8(prefix)) {
    if (is_control_character(c)) return invalid_prefix(prefix, "it holds a control character");
  }
  if (trimmed == "-") return invalid_prefix(prefix, kExample);
  if (prefix.starts_with('/')) return {};
  const std::vector<std::string_view> segments = named_segments(prefix);
  if (segments.empty()) {
    return invalid_prefix(prefix, "the files would land in the root of the working copy; " + std::string(kExample));
  }
  if (segments.front() == kMarkerDir) {
    return invalid_prefix(prefix, "`.glimmerwick` holds the working copy's own records, not spec files; " +
                                      std::string(kExample));
  }
  return {};
}

}  // namespace wick
