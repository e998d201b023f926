/*
 * Binds the opening and locking of a working copy to a command: each wrapper forwards to an
 * overload of the same name, adding the real file system and a sink that reports settled updates
 * on standard error. Results and errors pass through unchanged.
 */
#include "commands/framework/working_copy_access.h"

#include <string>

#include "commands/framework/command_context.h"
#include "commands/framework/settled_note.h"
#include "output/print.h"
#include "workcopy/file_system.h"

namespace wick {
namespace {

// Says on standard error what settling the working copy did.
SettledSink stderr_settled_note(const CommandContext& ctx) {
  // Holds the context by reference, so the sink must not outlive it.
  return [&ctx](const std::filesystem::path& root, const SettledUpdates& settled) {
    print_stderr_line(ctx, settled_note(root, settled));
  };
}

}  // namespace

NoteSink stderr_notes(const CommandContext& ctx) {
  // The returned sink refers to the context, so the caller must keep that alive while notes may
  // come.
  return [&ctx](const std::string& text) { print_stderr_line(ctx, text); };
}

Result<OpenedWorkingCopy> open_working_copy(const CommandContext& ctx, WorkingCopyAccess access) {
  return open_working_copy(ctx.cwd, access, stderr_settled_note(ctx), real_file_system());
}

Result<std::optional<OpenedWorkingCopy>> open_working_copy_if_any(const CommandContext& ctx, WorkingCopyAccess access) {
  return open_working_copy_if_any(ctx.cwd, access, stderr_settled_note(ctx), real_file_system());
}

// Takes the target directory from the caller instead of using ctx.cwd.
Result<CheckoutTargetLock> lock_checkout_target(const CommandContext& ctx, const std::filesystem::path& dir) {
  return lock_checkout_target(dir, stderr_settled_note(ctx), real_file_system());
}

}  // namespace wick
