/*
 * Builds a one-line table text from the reply's id and hands it to render_reply; a missing or
 * non-string id leaves the line empty.
 */
#include "commands/connection/shared/render_created_id.h"

#include <string>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "output/member_text.h"
#include "output/render_frame.h"

namespace wick {

Status render_created_id(const CommandContext& ctx, const Json& reply) {
  return render_reply(ctx, reply, [&] { return member_string(reply, "id") + "\n"; });
}

}  // namespace wick
