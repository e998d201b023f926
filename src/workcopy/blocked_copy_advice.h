// What an operator can do about a journal no command can complete, which
// stops every command in the working copy.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/error.h"
#include "workcopy/file_system.h"

namespace wick {

// What `reason` asks the operator to mend, where its kind tells (" (free
// space on its file system)"); "" where it does not.
std::string_view what_to_mend(const Error& reason);

// `reason`, followed by what to inspect in the working copy at `root` and
// how to clear it.
Error blocked_copy_advice(Error reason, const std::filesystem::path& root);

// `reason` a switch stopped for after its journal, with the update `what`
// half done in the working copy at `root`: says so, and how it completes.
// Once the journal is set aside in the update's `stage` the update is done
// but for the release of the files it took away, which the next command
// completes: says that. Once the stage is gone too, `reason` is all.
Error half_done_advice(Error reason, std::string_view what, const std::filesystem::path& root, std::string_view stage,
                       FileSystem& fs);

}  // namespace wick
