/*
 * Resolves a path against the context's start directory, reads the file within the common size
 * limit and words the failure.
 */
#include "commands/framework/command_file.h"

#include "commands/framework/command_context.h"
#include "core/bounded_read.h"
#include "core/shown_text.h"

namespace wick {

std::filesystem::path command_file_path(const CommandContext& ctx, const std::filesystem::path& path) {
  // The path library's `/` drops the left side when the right one is absolute.
  return ctx.cwd / path;
}

Error file_error(const std::filesystem::path& path, std::string_view message) {
  return Error(shown_path(path.string()) + ": " + std::string(message));
}

Result<std::string> read_command_file(const CommandContext& ctx, const std::filesystem::path& path) {
  const std::filesystem::path joined = command_file_path(ctx, path);
  auto bytes = read_file_within(joined, kCommandFileLimit);
  // Names the joined path, so the user sees where the file was looked for.
  if (!bytes) return file_error(joined, bytes.error().to_string());
  return std::move(bytes).value();
}

}  // namespace wick
