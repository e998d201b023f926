// One entry of a working copy's overlay: its change kind, as `status`,
// `diff` and `diff --stat` name it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "workcopy/spec_tree.h"

namespace wick {

// "added" when the base tree lacks the path (even for an entry without
// content), else "deleted" without content, else "modified".
std::string_view file_change_kind(const SpecTree& base, const std::string& path,
                                  const std::optional<std::string>& content);
// The same rule for an entry met on its own: whether the base has its path,
// and whether it has content.
std::string_view file_change_kind(bool in_base, bool has_content);

}  // namespace wick
