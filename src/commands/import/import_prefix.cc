#include "commands/import/import_prefix.h"

#include <optional>
#include <string>

#include "core/text.h"
#include "core/unicode.h"
#include "grammar/usage_error.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

constexpr std::string_view kExample = "name a directory of the working copy, such as layers/imported";

// The first segment that names a directory ("" and "." name none).
std::optional<std::string_view> first_named_segment(std::string_view path) {
  for (std::string_view segment : split_text(path, '/')) {
    if (!segment.empty() && segment != ".") return segment;
  }
  return std::nullopt;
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
  const std::optional<std::string_view> first = first_named_segment(prefix);
  if (!first) {
    return invalid_prefix(prefix, "the files would land in the root of the working copy; " + std::string(kExample));
  }
  if (*first == kMarkerDir) {
    return invalid_prefix(
        prefix, "`.glimmerwick` holds the working copy's own records, not spec files; " + std::string(kExample));
  }
  return {};
}

}  // namespace wick
