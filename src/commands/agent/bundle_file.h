// Where `agent diagnostics download` puts a bundle, and how it writes it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// `out` when given; else the final name of the request's `file_name` (after
// its last '/' or '\'), unless that is empty, "." or ".."; else
// "elastic-agent-diagnostics.zip". Joined to `cwd`, so an absolute name
// stays as it is.
std::filesystem::path bundle_file_path(const std::filesystem::path& cwd, const std::optional<std::string>& out,
                                       const Json& file_name);

// A bundle may hold secrets: a new or regular file is written owner-only
// (0600) through a temporary file, so a failed write leaves the old file
// as it was. An existing target that is no regular file (a symbolic link,
// a device, a FIFO) is opened and written in place, never replaced.
Status write_bundle_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace wick
