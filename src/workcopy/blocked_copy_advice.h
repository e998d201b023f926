// What an operator can do about a journal no command can complete, which
// stops every command in the working copy.
#pragma once

#include <filesystem>

#include "core/error.h"

namespace wick {

// `reason`, followed by what to inspect in the working copy at `root` and
// how to clear it.
Error blocked_copy_advice(Error reason, const std::filesystem::path& root);

}  // namespace wick
