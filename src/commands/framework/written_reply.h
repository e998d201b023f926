// Showing a write the server accepted through a renderer of its reply:
// JSON mode prints the reply as it reads (null for no body, a text as a
// JSON string); table mode a text made of the reply's members, "-"
// standing for those it does not give (a body that is no object gives
// none). Either way the write was made, so the command ends 0. A plain
// confirmation line goes through print_done instead.
#pragma once

#include "api/reply_use.h"
#include "commands/framework/command_context.h"
#include "core/json_fwd.h"

namespace wick {

// What a renderer of the write is given: in JSON mode the body; in
// table mode the reply's members, with each member of `from_command_line`
// that the reply does not give (absent or null) taken from there, so that
// the line says what the command line said rather than "RO-null".
Json shown_write(const CommandContext& ctx, const WriteReply& reply, const Json& from_command_line = nullptr);

}  // namespace wick
