// Result printer of `enrollment-token list`, and the install instructions
// printed after an enrollment token is created.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

// `enrollment-token list`: the columns of its table.
std::span<const Column> enrollment_token_columns();

// A line that reads the token into GLIMMERWICK_ENROLLMENT_TOKEN without
// echoing it, then the enroll and service lines of the agent kind, with
// `agent_url` (the agent listener) in place. The token itself is never
// written. Kinds without lines of their own get the glimmerwick-agent line.
std::string format_enroll_snippets(std::string_view kind, std::string_view agent_url);

}  // namespace wick
