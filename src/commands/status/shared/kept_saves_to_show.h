// The files updates kept beside their targets, as `status` lists them and
// `diff` of a named path tells of them: read from the working copy's record
// (workcopy/kept_save_record.h), one that cannot be read warned of on
// standard error, so that no kept file is hidden without a word.
#pragma once

#include <filesystem>
#include <vector>

#include "commands/framework/command_context.h"
#include "workcopy/kept_save_record.h"

namespace wick {

// The recorded kept saves still there below `root`; none, after a warning
// ("warning: reading {record}: ..."), when the record cannot be read. A
// record set aside because it could not be read is warned of first, where
// it lies.
std::vector<RecordedKeptSave> kept_saves_to_show(const CommandContext& ctx, const std::filesystem::path& root);

}  // namespace wick
