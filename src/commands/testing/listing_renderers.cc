/*
 * Renders a listing's table from one whole reply. Renderers that have column definitions go
 * through render_items; the others give render_reply a callable that builds the table from the
 * reply's `items`. The factory functions return closures that can be called many times.
 */
#include "commands/testing/listing_renderers.h"

#include <utility>

#include "commands/agent/shared/agent_rows.h"
#include "commands/framework/command_context.h"
#include "commands/host/host_render.h"
#include "core/json.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

Status render_hosts(const CommandContext& ctx, const Json& reply) { return render_items(ctx, reply, host_columns()); }

Status render_agents(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return render_agent_rows(member_or_null(reply, "items")); });
}

Renderer items_renderer(std::span<const Column> columns) {
  // The capture copies the span, not the columns it views, so the column array must outlive the
  // returned renderer.
  return [columns](const CommandContext& ctx, const Json& reply) { return render_items(ctx, reply, columns); };
}

Renderer rows_renderer(std::vector<std::string> headers, ItemRow row) {
  return [headers = std::move(headers), row = std::move(row)](const CommandContext& ctx, const Json& reply) {
    return render_reply(ctx, reply,
                        [&] { return format_table(headers, rows_of(member_or_null(reply, "items"), row)); });
  };
}

Renderer rows_renderer(std::vector<std::string> headers, ItemRows rows) {
  return [headers = std::move(headers), rows = std::move(rows)](const CommandContext& ctx, const Json& reply) {
    return render_reply(ctx, reply, [&] {
      std::vector<TableRow> table;
      const Json& items = member_or_null(reply, "items");
      // An `items` value that is not an array adds no rows, leaving the headers alone.
      if (items.is_array()) {
        for (const Json& item : items) {
          // An item may give several rows or none: two items making 2 and 0 rows give a table of
          // 2.
          for (TableRow& row : rows(item)) table.push_back(std::move(row));
        }
      }
      return format_table(headers, table);
    });
  };
}

}  // namespace wick
