// The record of `.glimmerwick/base.json`: the revision a working copy was
// checked out from and the change set last submitted from it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "workcopy/change_set_ref.h"

namespace wick {

struct BaseInfo {
  std::int64_t revision = 0;
  std::optional<ChangeSetRef> change_set;

  bool operator==(const BaseInfo&) const = default;
};

// Reads base.json strictly: one JSON object, members in any order, unknown
// members skipped, none repeated, `revision` required and a signed 64-bit
// integer, `change_set` absent or null for none; only blanks may follow.
Result<BaseInfo> parse_base_info(std::string_view bytes);

// The file's text: two-space indent, `revision` before `change_set` (whose
// members come as id, number, state), absent values left out, never null,
// and a final line feed.
std::string base_info_text(const BaseInfo& info);

}  // namespace wick
