// Writes files that another program on the host owns or reads (service
// configuration, environment files, credentials handed to a service), so
// that the service sees either the whole old file or the whole new one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "core/error.h"

namespace wick {

struct HostFileRights {
  // The mode of the new file.
  mode_t mode = 0644;
  // The group of the new file; nullopt keeps the writer's.
  std::optional<gid_t> group;
  // An existing regular file keeps its own mode, owner and group instead:
  // the operator's choice outlives our rewrite.
  bool keep_existing = false;
};

// Replaces the file that `path` names, atomically (a temporary file beside
// it, synced, then renamed over it). A symbolic link is followed and its
// target replaced, so the link stays. Missing parent directories are made
// with the usual mode (0777 less the umask) so that the service can reach
// its files. The error is the system's.
Status write_host_file(const std::filesystem::path& path, std::string_view bytes, const HostFileRights& rights);

// For files written below a chosen root (an image of another machine's
// file system): fails with "{link} is a symbolic link leading out of
// {root}" when a symbolic link on the way from `root` to `path`, `path`
// itself included, resolves to a place outside the root, so that a write
// meant for the image cannot land on this machine. Links that stay inside
// pass, and with the root "/" every link does. A dangling link passes: the
// writer replaces it rather than follow it.
Status refuse_links_out_of(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace wick
