/*
 * Checks the text given to --prefix and rewrites it as a plain relative path below layers/. The
 * whole text is tested first, then its parts between slashes, and only the parts that name
 * something are joined again. The order of the tests decides which message a prefix with several
 * faults gets. Nothing here looks at the disk, so the directory need not exist.
 */
#include "commands/import/import_prefix.h"

#include <vector>

#include "checks/spec_rules.h"
#include "core/spec_kind.h"
#include "core/text.h"
#include "core/unicode.h"
#include "grammar/usage_error.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

constexpr std::string_view kWhere = "layers go in layers/ or a directory below it, such as layers/imported";

Error invalid_prefix(std::string_view prefix, std::string_view why) {
  return usage_error("invalid --prefix " + quoted(prefix) + ": " + std::string(why));
}

// "routes/ is for Route files; " when `directory` (with its final '/') is
// another kind's directory or below one.
std::string other_kind_note(std::string_view directory) {
  for (SpecKind kind : kSpecKinds) {
    const std::string_view kind_directory = spec_kind_directory(kind);
    if (kind == SpecKind::Layer || !directory.starts_with(kind_directory)) continue;
    return std::string(kind_directory) + " is for " + std::string(fmt_spec_kind(kind)) + " files; ";
  }
  return "";
}

}  // namespace

Result<std::string> normalize_import_prefix(std::string_view prefix) {
  const std::string_view trimmed = trim(prefix);
  // The trimmed copy serves this test alone. A prefix of a blank and a tab is refused here, before
  // the tab could count as a control character.
  if (trimmed.empty() || trimmed == "-") return invalid_prefix(prefix, kWhere);
  for (char32_t c : decode_utf8(prefix)) {
    if (is_control_character(c)) return invalid_prefix(prefix, "it holds a control character");
  }
  if (prefix.starts_with('/')) {
    return invalid_prefix(prefix, "name the directory from the working copy's root; " + std::string(kWhere));
  }
  if (prefix.find('\\') != std::string_view::npos) return invalid_prefix(prefix, "it holds a backslash");
  std::vector<std::string_view> parts;
  for (std::string_view part : split_text(prefix, '/')) {
    if (part == "..") {
      return invalid_prefix(
          prefix, "\"..\" is not taken: name the directory from the working copy's root; " + std::string(kWhere));
    }
    if (!part.empty() && part != ".") parts.push_back(part);
  }
  if (parts.empty()) {
    return invalid_prefix(prefix, "the files would land in the root of the working copy; " + std::string(kWhere));
  }
  // Tested ahead of the dot rule below, which would refuse it too but with a less telling message.
  if (parts.front() == kMarkerDir) {
    return invalid_prefix(
        prefix, "`.glimmerwick` holds the working copy's own records, not spec files; " + std::string(kWhere));
  }
  for (std::string_view part : parts) {
    if (part.starts_with('.')) {
      return invalid_prefix(prefix, quoted(part) + " starts with a dot, which no part of a spec path does");
    }
  }
  std::string normalized;
  for (std::string_view part : parts) normalized += (normalized.empty() ? "" : "/") + std::string(part);
  // The final slash makes this a comparison of whole parts: layers-web becomes layers-web/, which
  // does not start with layers/, while layers alone becomes layers/ and passes.
  const std::string directory = normalized + "/";
  if (!directory.starts_with(spec_kind_directory(SpecKind::Layer))) {
    return invalid_prefix(prefix, other_kind_note(directory) + std::string(kWhere));
  }
  return normalized;
}

}  // namespace wick
