// What a command says on standard error when opening its working copy
// completed updates that killed or failed commands had left
// (workcopy/settled_updates.h), so that the operator knows what changed
// before the command began.
#pragma once

#include <filesystem>
#include <string>

#include "workcopy/settled_updates.h"

namespace wick {

// "note: completed an interrupted {what} in {root}" for each update, each
// followed by a warning for each file it kept beside its target
// (kept_save_warning.h), then the lines of the switches: one line each.
std::string settled_note(const std::filesystem::path& root, const SettledUpdates& settled);

}  // namespace wick
