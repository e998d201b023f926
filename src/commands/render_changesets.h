// Result printers of the change-set commands.
//
// Each prints the reply as received in JSON mode (never the change set read
// before a review or merge) and its own text otherwise.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/command_context.h"

namespace wick {

// `changeset list`.
Status render_change_sets(const CommandContext& ctx, const Json& reply);
// `changeset validate`: the findings and the verdict.
Status render_change_set_validation(const CommandContext& ctx, const Json& reply, bool valid);
// `changeset revert`: the draft that reverts `revision`, then its `link`.
Status render_revert_draft(const CommandContext& ctx, const Json& reply, std::int64_t revision,
                           std::string_view link);
// `changeset review`: "{decision} CS-{} as {teams}" for `change_set`.
Status render_review(const CommandContext& ctx, const Json& reply, const Json& change_set);
// `changeset merge`: the revision `change_set` became and the rollouts the
// merge started.
Status render_merge(const CommandContext& ctx, const Json& reply, const Json& change_set);
// `changeset submit`: the findings, the change set's state, its `link`.
Status render_submit(const CommandContext& ctx, const Json& reply, std::string_view link);

}  // namespace wick
