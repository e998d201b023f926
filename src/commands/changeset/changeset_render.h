// Result printers and texts of the change-set commands.
//
// Each printer prints the reply as received in JSON mode (never the change
// set read before a review or merge) and its own text otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;
class HttpTransport;

// `changeset list`: the headers CHANGE SET STATE APPROVED VALIDATED AUTHOR
// BASE TITLE, and the row of one change set.
std::vector<std::string> change_set_row_headers();
std::vector<std::string> change_set_row(const Json& change_set);
// `changeset validate`: the findings and the verdict.
Status render_change_set_validation(const CommandContext& ctx, const Json& reply, bool valid);
// `changeset revert`: the draft that reverts `revision`, then its `link`.
Status render_revert_draft(const CommandContext& ctx, const Json& reply, std::int64_t revision, std::string_view link);
// `changeset review`: "{decision} CS-{} as {teams}" for `change_set`.
Status render_review(const CommandContext& ctx, const Json& reply, const Json& change_set);
// `changeset merge`: the revision `change_set` became and the rollouts the
// merge started.
Status render_merge(const CommandContext& ctx, const Json& reply, const Json& change_set);
// `changeset submit`: the findings, the change set's state, its `link`.
Status render_submit(const CommandContext& ctx, const Json& reply, std::string_view link);

// One line per finding of validation.diagnostics, then
// "CS-{}: validation passed|failed".
std::string format_change_set_validation(const Json& change_set, bool passed);

// "{server}/change-sets/{number}", the server without trailing "/" (empty
// when none is configured), the number as its JSON text.
std::string change_set_link(const HttpTransport& client, const Json& number);

// The detail view of `changeset show`: a detail block (change set, state,
// external ref, author, base, files, validated, approved, link), then the
// sections "validation:", "impact:" (format_impact without group-by keys),
// "requirements:" and "reviews:", each only when it has something to show.
std::string format_change_set(const Json& change_set, const Json& reviews, std::string_view link);

}  // namespace wick
