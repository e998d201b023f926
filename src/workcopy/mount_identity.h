// Which mount a path of the working copy lies on, as the kernel numbers
// it: what the update's checks of mounts compare.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "workcopy/file_system.h"

namespace wick {

// What tells two mounts apart: the device, and the kernel's number of the
// mount where it tells one.
struct MountIdentity {
  dev_t device = 0;
  std::optional<std::uint64_t> id;
};

// A path and the identity of the mount it lies on, asked once.
struct SeenPath {
  std::filesystem::path path;
  MountIdentity identity;
  bool is_directory = false;
};

// `path` as seen now, a link not followed; none where nothing lies there.
std::optional<SeenPath> seen_on_mount(FileSystem& fs, const std::filesystem::path& path);

}  // namespace wick
