// The checks an update makes on its targets before it writes anything,
// and makes again on a journal's before it completes one: every target is
// a regular file or nothing, below directories, and no symbolic link lies
// on the way to it.
#pragma once

#include <filesystem>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_request.h"

namespace wick {

// Also: no target, record or base copy the update replaces is a mount
// point (mounted_targets.h).
Status check_update_targets(const std::filesystem::path& root, const WorkingCopyUpdate& update, FileSystem& fs);

// Also: `.glimmerwick` and the staging directory are directories of their
// own, no link lies on the way to a staged file that is moved, and, where
// the switch may keep a save, the record of kept saves can be written.
Status check_journal_targets(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs);

// Before the journal commits the update: every directory the switch
// changes may be written (the nearest one that exists, of a directory the
// switch makes), the record of kept saves can be written where the switch
// may keep a save, and every staged file the journal names is in the
// staging directory, so that a switch that could not be made fails with nothing
// changed.
Status check_switch_can_be_made(const std::filesystem::path& root, const UpdateJournal& journal, FileSystem& fs);

}  // namespace wick
