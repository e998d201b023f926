// A command's hold of its working copy (workcopy/open_working_copy.h) from
// its directory, the note of a completed interrupted update on its
// standard error (settled_note.h).
#pragma once

#include <filesystem>
#include <optional>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "workcopy/note_sink.h"
#include "workcopy/open_working_copy.h"

namespace wick {

// Prints each line it is given on the command's standard error: the
// warning of an update of the working copy, which every writer is given.
NoteSink stderr_notes(const CommandContext& ctx);

Result<OpenedWorkingCopy> open_working_copy(const CommandContext& ctx, WorkingCopyAccess access);
Result<std::optional<OpenedWorkingCopy>> open_working_copy_if_any(const CommandContext& ctx, WorkingCopyAccess access);
Result<CheckoutTargetLock> lock_checkout_target(const CommandContext& ctx, const std::filesystem::path& dir);

}  // namespace wick
