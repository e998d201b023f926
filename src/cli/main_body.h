// The spine of the program: parse the command line, run `login` and
// `context` directly, prepare the client and the command context for every
// other command, and turn the outcome into one report and one exit status.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/process_io.h"
#include "commands/framework/command_context.h"
#include "core/env_lookup.h"
#include "core/error.h"
#include "output/byte_stream.h"

namespace wick {

// Runs one command line (without the program name) with the run's streams
// and working directory (`io`) and its environment variables (`variables`),
// and gives the exit status. Never fails: every failure ends in a report on
// standard error.
int run_command_line(const std::vector<std::string>& args, ProcessIo io, const EnvLookup& variables);

// Runs `body`, the program's whole work, and gives its status. Failures are
// values everywhere; an exception escaping `body` is a fault or exhausted
// memory, and still ends with a message on `stderr` and status 1 rather
// than an abort.
int run_guarded(ByteWriter& stderr, const std::function<int()>& body);

// The status of a command's outcome; an error is reported on standard
// error first (an API error in JSON mode also prints its body on standard
// output, and its diagnostics one per indented line).
int finish_command(const CommandContext& ctx, const Result<int>& outcome);

// 2 for a usage error, 3 for an API error of status 409, 412 or 422, else
// 1; either may sit under context messages, and the usage test comes first.
int exit_code_of(const Error& error);

}  // namespace wick
