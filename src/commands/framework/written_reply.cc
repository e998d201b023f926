#include "commands/framework/written_reply.h"

#include "core/json.h"
#include "output/print.h"

namespace wick {

Json written_json(const WriteReply& reply) { return reply.body().is_null() ? Json{{"ok", true}} : reply.body(); }

Json shown_write(const CommandContext& ctx, const WriteReply& reply, const Json& from_command_line) {
  if (ctx.json) return written_json(reply);
  Json members = reply.members();
  if (!from_command_line.is_object()) return members;
  for (const auto& [key, value] : from_command_line.items()) {
    if (member_or_null(members, key).is_null()) members[key] = value;
  }
  return members;
}

Status render_written(const CommandContext& ctx, const WriteReply& reply,
                      const std::function<std::string(const Json& members)>& text) {
  if (ctx.json) return print_json(ctx, written_json(reply));
  return print_outside_text(ctx, text(reply.members()));
}

}  // namespace wick
