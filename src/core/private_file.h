// Writes files that hold credentials so that nobody but the owner can read
// them, and so that a reader sees either the whole old file or the whole
// new one.
#pragma once

#include <filesystem>
#include <string_view>
#include <sys/types.h>

#include "core/error.h"

namespace wick {

// Replaces `path` atomically (replace_file_atomically) with a file of
// exactly `mode`, whatever the umask. Missing parent directories are made
// with mode 0700. On any failure the temporary file is removed and the
// target is left as it was; the error is the system's.
Status write_private_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

}  // namespace wick
