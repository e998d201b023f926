// Moving a staged file of an update over its target, where no save is
// guarded against at that moment: a record of the working copy, or a
// target whose way of switching keeps saves otherwise (target_switch.h).
#pragma once

#include <filesystem>

#include "core/error.h"
#include "workcopy/file_system.h"

namespace wick {

// Renames `staged` over `target`; where the target lies on another file
// system mounted inside the working copy, copies it there whole and then
// removes the staged file, and sets `copied` where given. A staged file
// that is gone was moved before the process that started the switch was
// killed.
Status install_staged(FileSystem& fs, const std::filesystem::path& staged, const std::filesystem::path& target,
                      bool* copied = nullptr);

}  // namespace wick
