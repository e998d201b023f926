// The warning of a file an update kept beside its target because it was
// saved while the update ran, as every command that changes the working
// copy gives it on standard error: for what its own update kept, for what
// an update a killed command left kept once it is completed
// (settled_note.h), and after the failure of an update that kept some
// before it stopped.
#pragma once

#include <string>

#include "commands/framework/command_context.h"
#include "core/error.h"
#include "workcopy/kept_save.h"

namespace wick {

// "warning: {path} changed while the {running} ran: the changed file is
// kept as {kept_as}". The names come from the record of kept saves too,
// outside text: each is laid in as one line.
std::string kept_save_warning(const KeptSave& kept);

// One such line for each, on standard error.
void warn_of_kept_saves(const CommandContext& ctx, const KeptSaves& kept);

// `error`, followed by a warning for each file the update it stopped had
// kept beside its target (workcopy/working_copy_update.h's
// UpdateLeftHalfDone); any other error unchanged.
Error with_kept_saves_named(Error error);

}  // namespace wick
