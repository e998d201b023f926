/*
 * Supplies the columns of the tenant listing and prints a single tenant as a block of named
 * fields.
 */
#include "commands/platform/platform_render.h"

#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {

std::span<const Column> tenant_columns() {
  // Static, because the returned span only points at the array and must outlive the call.
  static constexpr Column kColumns[] = {
      {"SLUG", "slug"}, {"NAME", "display_name"}, {"STATE", "state"}, {"ID", "id"}, {"CREATED", "created_at"}};
  return kColumns;
}

Status render_object_fields(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] {
    std::vector<DetailPair> fields;
    // Items of an array would get their indexes as names; with this check a reply that is no
    // object renders as empty text.
    if (reply.is_object()) {
      for (const auto& [key, value] : reply.items()) fields.push_back({key, value_text(value)});
    }
    return format_fields(fields);
  });
}

}  // namespace wick
