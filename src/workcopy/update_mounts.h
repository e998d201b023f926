// Targets of an update that lie on another file system than its staging
// directory: one mounted inside the working copy (a `layers` that is a
// mount of its own). No rename or link reaches across a mount, so each
// such mount gets a staging directory of the update's own, made by the
// switch at "{mount}/.glimmerwick.stage-XXXXXX" (the update's staging
// directory's name after ".glimmerwick", hidden from every listing of spec
// files): the staged file of a target there is carried into it, and what
// the switch takes from the target is taken into it, so that the target is
// switched and looked at as one on the working copy's own file system. The
// journal lists the mounts (update_journal.h), so that a command that
// completes the update finds them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "workcopy/file_system.h"
#include "workcopy/update_journal.h"

namespace wick {

// The mounts that `targets` (spec paths below `root`) lie on, where that is
// not the file system of `.glimmerwick`: for each such target, the
// uppermost directory on its way that is on the file system of its own
// directory (or of the nearest one that exists), below `root`. In order,
// each once.
std::vector<std::string> mounts_of_targets(FileSystem& fs, const std::filesystem::path& root,
                                           const std::vector<std::string>& targets);

// `journal`, which stands in the working copy at `root`, with the mounts
// its targets lie on now that it does not list: those are added, and the
// journal written again with them, before a command completes it. The
// command that wrote it could not tell them (it reached the working copy
// through a FUSE file system, across which every rename answers alike, or
// it was of a version that switched such targets by a copy): it moved
// nothing of theirs into its stage but their staged files, which are
// carried across as any are.
Result<UpdateJournal> with_mounts_seen(FileSystem& fs, const std::filesystem::path& root, UpdateJournal journal);

// The deepest mount of `journal` that `path` lies below; none where it lies
// on the file system of `.glimmerwick`.
const std::string* mount_of(const UpdateJournal& journal, const std::string& path);

// The update's staging directory on `mount`, relative to the root.
std::string mount_stage_relative(const std::string& mount, std::string_view stage);

}  // namespace wick
