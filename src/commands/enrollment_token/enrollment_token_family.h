// `enrollment-token`: tokens with which agents enroll; a new one is shown once
// with install instructions for its agent kind.
#pragma once

#include <any>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

void augment_enrollment_token_command(CommandDef& command);
Result<std::any> read_enrollment_token_command(const Matches& matches);
Result<int> run_enrollment_token_command(const CommandContext& ctx, const std::any& args);

}  // namespace wick
