// Where `agent diagnostics download` puts a bundle, and how it writes it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// The bundle's file: `--out`, written where the user said; or a name the
// server chose, which never replaces anything.
struct BundleFile {
  std::filesystem::path path;
  bool named_by_server = false;
};

// `out` when given; else the final name of the request's `file_name`
// (after its last '/' or '\') made safe (safe_file_name), with
// "elastic-agent-diagnostics.zip" for a name that is empty or begins with
// '.'. Joined to `cwd`, so an absolute `out` stays as it is.
BundleFile bundle_file(const std::filesystem::path& cwd, const std::optional<std::string>& out, const Json& file_name);

// A name the server chose that is already taken: "{path} already exists;
// a name the server chose replaces no file: give --out to choose one".
// Checked before the download, and again by the write itself.
Status refuse_taken_name(const BundleFile& file);

// A bundle may hold secrets: a new or regular file is written owner-only
// (0600) through a temporary file, so a failed write leaves the old file
// as it was. An existing `--out` that is no regular file (a symbolic link,
// a device, a FIFO) is opened and written in place, never replaced; under
// a name the server chose nothing existing is touched. A failure names the
// file, and says when the server chose its name.
Status write_bundle_file(const BundleFile& file, std::string_view bytes);

}  // namespace wick
