/*
 * Renders the caller's tenant as labelled rows: name and state, then one `used / limit` row for
 * each key found in usage or limits, with `-` for a missing side.
 */
#include "commands/tenant/tenant_render.h"

#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_tenant(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    std::vector<DetailPair> fields{
        {"tenant", field_text(reply, "slug") + " (" + field_text(reply, "display_name") + ")"},
        {"state", field_text(reply, "state")},
    };
    const Json& usage = member_or_null(reply, "usage");
    const Json& limits = member_or_null(reply, "limits");
    auto add_pair = [&](const std::string& key) {
      fields.push_back({key, value_text(member_or_null(usage, key)) + " / " + value_text(member_or_null(limits, key))});
    };
    // Usage keys first, then the limits nothing is counted against yet.
    if (usage.is_object()) {
      // Limits that are no object, such as "none", leave `-` on the right of these rows.
      for (const auto& [key, value] : usage.items()) add_pair(key);
    }
    if (limits.is_object()) {
      for (const auto& [key, value] : limits.items()) {
        // Keys with usage already have their row, so `agents` is skipped here and `hosts` becomes
        // `- / 5`.
        if (!usage.is_object() || !usage.contains(key)) add_pair(key);
      }
    }
    return format_fields(fields);
  });
}

}  // namespace wick
