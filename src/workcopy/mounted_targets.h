// An update never begins on a target that is a mount point. The kernel
// renames and removes no mount point (EBUSY), so a file mounted on its own
// onto a file the update replaces or removes (a bind mount of one file,
// as a Kubernetes `subPath` or a container's one-file volume makes), or a
// directory mounted at `.glimmerwick/base`, would stop the switch half
// way, and every later command with it, until it is unmounted. Found
// before anything is written. A mount at a directory the update writes
// in (`layers`) is no target: its files are switched through a stage of
// their own (update_mounts.h).
#pragma once

#include <filesystem>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/update_request.h"

namespace wick {

// Fails, naming the first one, where a working file `update` replaces or
// removes, or a record or the base copy it replaces, lies on a mount of
// its own: one other than the mount of the directory that holds it.
Status refuse_mounted_targets(const std::filesystem::path& root, const WorkingCopyUpdate& update, FileSystem& fs);

}  // namespace wick
