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
// not the mount of `.glimmerwick`: for each such target, the uppermost
// directory on its way that is on the mount of its own directory (or of
// the nearest one that exists), below `root`. Where a directory lies for
// the switch is where the kernel answers that its renames and links reach:
// mounts the kernel numbers apart (a bind mount of the working copy's own
// file system is of its device, a mount of its own all the same) lie
// apart, and a directory the numbers put on the mount of `.glimmerwick`
// is asked by a link of a file of the update's staging directory `stage`
// into it, or a rename where the file system links nothing: through a
// FUSE view every directory is of the view's one mount, and the view
// passes each rename to the directory beneath, across a mount there. The
// probe's name there is undone at once, and is recorded in the stage
// before it is made (remove_mount_probes). Where the kernel numbers no
// mount, two directories of one device are told apart by whether a link
// of the one into the other answers EXDEV, which makes nothing. In order,
// each once.
std::vector<std::string> mounts_of_targets(FileSystem& fs, const std::filesystem::path& root, std::string_view stage,
                                           const std::vector<std::string>& targets);

// Removes what a probe of mounts_of_targets left, killed before it undid
// it: the names its record in the staging directory `stage` of
// `.glimmerwick` lists, then the record.
void remove_mount_probes(FileSystem& fs, const std::filesystem::path& root, std::string_view stage);

// Makes the update's staging directory on each mount `journal` lists,
// having first recorded them in its stage in `.glimmerwick`
// (left_on_mounts_journal_relative), so that a command killed at any point
// from here leaves stages on mounts that the removal of its leftovers
// finds. Before the journal lists a mount, its stage is there: one missing
// later means that the mount is not the one the update began on.
Status make_mount_stages(FileSystem& fs, const std::filesystem::path& root, const UpdateJournal& journal);

// Refuses to complete `journal`, standing or set aside, while a mount it
// lists is not there, is not a mount (a plain directory in its place, or
// a directory below one), or is not the mount the update's staging
// directory on it lies on: the files it switches there are on that
// mount, and the update is completed once it is mounted again.
Status check_listed_mounts(FileSystem& fs, const std::filesystem::path& root, const UpdateJournal& journal);

// True when the listed `mount` (relative to `root`) is where the update
// whose stage in `.glimmerwick` is `stage` makes the stage of the targets
// in it, as mounts_of_targets finds it: the top of a mount other than
// `.glimmerwick`'s, or, where `.glimmerwick` is a mount of its own, a
// directory right below the root on another.
bool is_mount_in_place(FileSystem& fs, const std::filesystem::path& root, std::string_view stage,
                       const std::string& mount);

// `journal`, which stands in the working copy at `root`, with the mounts
// its targets lie on now that it does not list: those are added, their
// stages made, and the journal written again with them, before a command
// completes it. The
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
