// What an update writes on the way to its switch, which a writer killed
// meanwhile leaves behind: staging directories `.glimmerwick/.stage-XXXXXX`
// and temporary files, in `.glimmerwick` and beside the files earlier
// versions wrote. Their names, and their removal.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workcopy/file_system.h"
#include "workcopy/file_system_abilities.h"
#include "workcopy/note_sink.h"

namespace wick {

inline constexpr std::string_view kStagePrefix = ".stage-";

// The name a staging directory in `.glimmerwick` takes once a command
// has said that files are left in it: a leftover later commands remove
// without saying it again, however long a program holds its files open.
inline constexpr std::string_view kLeftStagePrefix = ".left-";

// The note a command gives where the staging directory now at `stage`
// could not be removed whole: `left` files stay in it, which another
// program still holds open where the file system cannot remove an open
// file (`held_open`). A later command removes the directory.
std::string left_stage_note(const std::filesystem::path& stage, std::size_t left, bool held_open);

// Removes the staging directory `stage` in `.glimmerwick` in a walk that
// ends whatever the file system does (tree_removal.h). Where files are
// left in it, it takes the name of a stage said to be left, and `warn`
// hears once where it now lies, and why, by what its file system `can`
// do (asked of the stage then, where the caller has not asked).
void remove_stage_saying_once(FileSystem& fs, const std::filesystem::path& stage, const FileSystemAbilities* can,
                              const NoteSink& warn);

// A staging directory's name as this version's writers make it: the
// prefix and mkdtemp's six letters and digits.
bool is_stage_name(std::string_view name);

// True when `.glimmerwick` below `root` holds a staging directory or a
// temporary file of any version's writer.
bool has_marker_leftovers(const std::filesystem::path& root, FileSystem& fs);

// Removes them, each in a walk that ends whatever the file system does
// (tree_removal.h): what cannot be removed now is left for a later
// command, and of a stage no command said so of (its writer was killed
// as it removed it), `warn` hears once. A stage whose switch left staging
// directories on mounts (update_journal.h, update_mounts.h) goes once they
// are gone. The caller holds the exclusive lock, so no writer is using
// any of them.
void remove_marker_leftovers(const std::filesystem::path& root, FileSystem& fs, const NoteSink& warn);

// Removes the staging directory `stage` of `.glimmerwick` below `root`,
// once those its update made on mounts are gone: true when nothing is
// left of it. A stage on a mount that is not mounted now stays, and so
// does the record that finds it, until a later command finds it mounted.
bool remove_leftover_stage(const std::filesystem::path& root, const std::string& stage, FileSystem& fs);

// Removes what writers of earlier versions, killed before their rename,
// left beside the files at `written` (spec paths): each directory listed
// once.
void remove_leftovers_of(const std::filesystem::path& root, const std::vector<std::string>& written, FileSystem& fs);

}  // namespace wick
