// Files named on the command line: joined to the start directory, and
// reported with that joined path when they cannot be read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "commands/framework/command_context.h"
#include "core/error.h"

namespace wick {

// `path` joined to the context's `cwd`; an absolute path stays as it is.
std::filesystem::path command_file_path(const CommandContext& ctx, const std::filesystem::path& path);

// "{path}: {message}": the failure of a file named on the command line,
// `path` being the joined one.
Error file_error(const std::filesystem::path& path, std::string_view message);

// The whole file, read after joining `path` to `cwd`; a failure is the
// file error with the system's message.
Result<std::string> read_command_file(const CommandContext& ctx, const std::filesystem::path& path);

}  // namespace wick
