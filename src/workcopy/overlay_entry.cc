/*
 * Names a change from two yes-or-no facts; the overload that takes a tree only works them out and
 * hands them on.
 */
#include "workcopy/overlay_entry.h"

namespace wick {

std::string_view file_change_kind(const SpecTree& base, const std::string& path,
                                  const std::optional<std::string>& content) {
  return file_change_kind(base.contains(path), content.has_value());
}

std::string_view file_change_kind(bool in_base, bool has_content) {
  if (!in_base) return "added";
  return has_content ? "modified" : "deleted";
}

}  // namespace wick
