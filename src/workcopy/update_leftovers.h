// What an update writes on the way to its switch, which a writer killed
// meanwhile leaves behind: staging directories `.glimmerwick/.stage-XXXXXX`
// and temporary files, in `.glimmerwick` and beside the files earlier
// versions wrote. Their names, and their removal.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "workcopy/file_system.h"

namespace wick {

inline constexpr std::string_view kStagePrefix = ".stage-";

// A staging directory's name as this version's writers make it: the
// prefix and mkdtemp's six letters and digits.
bool is_stage_name(std::string_view name);

// True when `.glimmerwick` below `root` holds a staging directory or a
// temporary file of any version's writer.
bool has_marker_leftovers(const std::filesystem::path& root, FileSystem& fs);

// Removes them, each in a walk that ends whatever the file system does
// (tree_removal.h): what cannot be removed now is left for a later
// command. A stage whose switch left staging directories on mounts
// (update_journal.h, update_mounts.h) goes once they are gone. The caller
// holds the exclusive lock, so no writer is using any of them.
void remove_marker_leftovers(const std::filesystem::path& root, FileSystem& fs);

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
