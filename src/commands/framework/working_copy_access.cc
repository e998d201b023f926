#include "commands/framework/working_copy_access.h"

#include <string>

#include "commands/framework/command_context.h"
#include "output/print.h"

namespace wick {

NoteSink stderr_notes(const CommandContext& ctx) {
  return [&ctx](const std::string& text) { print_stderr_line(ctx, text); };
}

Result<OpenedWorkingCopy> open_working_copy(const CommandContext& ctx, WorkingCopyAccess access) {
  return open_working_copy(ctx.cwd, access, stderr_notes(ctx));
}

Result<std::optional<OpenedWorkingCopy>> open_working_copy_if_any(const CommandContext& ctx, WorkingCopyAccess access) {
  return open_working_copy_if_any(ctx.cwd, access, stderr_notes(ctx));
}

Result<CheckoutTargetLock> lock_checkout_target(const CommandContext& ctx, const std::filesystem::path& dir) {
  return lock_checkout_target(dir, stderr_notes(ctx));
}

}  // namespace wick
