// Confirming a write the server accepted: JSON mode prints what the server
// answered, or {"ok": true} when it sent no body; table mode a text made of
// the reply's members, "-" standing for those it does not give (a body that
// is no object gives none). Either way the write was made, so the command
// ends 0.
#pragma once

#include "api/reply_use.h"
#include "commands/framework/command_context.h"
#include "core/json_fwd.h"

namespace wick {

// What JSON mode prints for the write.
Json written_json(const WriteReply& reply);

// What a renderer of the write is given: in JSON mode written_json; in
// table mode the reply's members, with each member of `from_command_line`
// that the reply does not give (absent or null) taken from there, so that
// the line says what the command line said rather than "RO-null".
Json shown_write(const CommandContext& ctx, const WriteReply& reply, const Json& from_command_line = nullptr);

}  // namespace wick
