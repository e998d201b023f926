// The files updates kept beside their targets, as `status` lists them and
// `diff` tells of them: read from the working copy's record
// (workcopy/kept_save_record.h), a record that cannot be read warned of on
// standard error, so that no kept file is hidden without a word. The
// names come from a file: each is laid in as one line.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "commands/framework/command_context.h"
#include "workcopy/kept_save_record.h"

namespace wick {

// The recorded kept saves still there below `root`. Each record set aside
// because it could not be read is warned of first, where it lies; a record
// that cannot be read is warned of with what the next kept save does with
// it, and one that cannot be read at all (something else at its place)
// with what to remove: none are given then.
std::vector<RecordedKeptSave> kept_saves_to_show(const CommandContext& ctx, const std::filesystem::path& root);

// The line of `status` for one: "kept: {kept_as}  (saved to {path} while
// the {running} ran)".
std::string kept_save_status_line(const KeptSave& kept);

// What `diff` says of a kept file named on its command line.
std::string kept_save_diff_note(const KeptSave& kept);

}  // namespace wick
