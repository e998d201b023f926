/*
 * Chooses the JSON a renderer gets after an accepted write.
 */
#include "commands/framework/written_reply.h"

#include "core/json.h"

namespace wick {

Json shown_write(const CommandContext& ctx, const WriteReply& reply, const Json& from_command_line) {
  if (ctx.json) return reply.body();
  Json members = reply.members();
  if (!from_command_line.is_object()) return members;
  for (const auto& [key, value] : from_command_line.items()) {
    // A null member counts as missing, while an empty text or false from the server is kept.
    if (member_or_null(members, key).is_null()) members[key] = value;
  }
  return members;
}

}  // namespace wick
