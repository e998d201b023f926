// Settling a working copy before a command looks at it: completing the
// switch a killed writer journaled, and removing what killed writers left
// in `.glimmerwick` (update_leftovers.h).
#pragma once

#include <filesystem>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/settled_updates.h"

namespace wick {

// True when `.glimmerwick` below `root` holds a journal, a staging
// directory or a temporary file: something for settle_working_copy to do.
bool needs_settling(const std::filesystem::path& root, FileSystem& fs);

// Completes a journaled update, gives every file a switch whose journal
// was set aside took away its last look (update_switch.h), and removes
// what killed writers left in `.glimmerwick`. The caller holds the exclusive lock. The journal's
// targets are checked as a new update's are, since a working copy copied
// or unpacked from elsewhere brings its journal along: one that would
// write through a symbolic link fails naming the journal, which stays. So
// does a journal that is itself a link, or one that cannot be read; each
// such failure goes on to tell the operator what to inspect and how to
// clear it (blocked_copy_advice.h), since every command stops there.
// Gives each update the operator started that it completed, with the
// files kept beside their targets; a refresh of the record of unchanged
// files is completed unnamed, and so is a release that kept nothing.
// Every call goes to `fs`.
Result<SettledUpdates> settle_working_copy(const std::filesystem::path& root, FileSystem& fs);

// The files the update staged in `stage` kept beside their targets: those
// its record names that are still there, and `seen`.
KeptSaves kept_during(const std::filesystem::path& root, std::string_view stage, const KeptSaves& seen, FileSystem& fs);

}  // namespace wick
