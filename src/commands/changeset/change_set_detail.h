// The detail view of `changeset show`: a change set with its findings,
// impact, approval requirements and reviews.
#pragma once

#include <string>
#include <string_view>

#include "core/json.h"

namespace wick {

// A detail block (change set, state, external ref, author, base, files,
// validated, approved, link), then the sections "validation:", "impact:"
// (format_impact without group-by keys), "requirements:" and "reviews:",
// each only when it has something to show.
std::string format_change_set(const Json& change_set, const Json& reviews, std::string_view link);

}  // namespace wick
