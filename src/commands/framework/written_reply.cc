#include "commands/framework/written_reply.h"

#include "core/json.h"
#include "output/print.h"

namespace wick {

Json written_json(const WriteReply& reply) { return done_json(reply.body()); }

Json shown_write(const CommandContext& ctx, const WriteReply& reply, const Json& from_command_line) {
  if (ctx.json) return written_json(reply);
  Json members = reply.members();
  if (!from_command_line.is_object()) return members;
  for (const auto& [key, value] : from_command_line.items()) {
    if (member_or_null(members, key).is_null()) members[key] = value;
  }
  return members;
}

}  // namespace wick
