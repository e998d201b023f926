// Result printer of `enrollment-token list`, and the install instructions
// printed after an enrollment token is created.
#pragma once

#include <string>
#include <string_view>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `enrollment-token list`; the reply as received in JSON mode.
Status render_enrollment_tokens(const CommandContext& ctx, const Json& reply);

// A line that reads the token into GLIMMERWICK_ENROLLMENT_TOKEN without
// echoing it, then the enroll and service lines of the agent kind, with
// `agent_url` (the agent listener) in place. The token itself is never
// written. Kinds without lines of their own get the glimmerwick-agent line.
std::string format_enroll_snippets(std::string_view kind, std::string_view agent_url);

}  // namespace wick
