// The text of an impact: what a set of changes would do to the fleet, as
// the `impact` preview and a change set's detail view show it.
#pragma once

#include <string>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

// Summary lines (agents changed, render errors, distinct artifacts, by
// kind; each only when present and not null, values aligned), then, after
// an empty line, the group table when `groups` is a non-empty array (key
// columns from `by`, else the first group's key members, then AGENTS), then,
// after an empty line, "requirements:" with one line per requirement. The
// empty text when there is nothing to show.
std::string format_impact(const Json& impact, const std::vector<std::string>& by);

}  // namespace wick
