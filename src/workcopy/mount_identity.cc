/*
 * Asks lstat for the device and type of a path and then for its mount id, which stays empty when
 * it cannot be told.
 */
#include "workcopy/mount_identity.h"

#include <sys/stat.h>

namespace wick {

std::optional<SeenPath> seen_on_mount(FileSystem& fs, const std::filesystem::path& path) {
  struct stat st;
  if (fs.lstat(path, st) != 0) return std::nullopt;
  SeenPath at{path, {st.st_dev, std::nullopt}, S_ISDIR(st.st_mode)};
  std::uint64_t id = 0;
  if (fs.mount_id(path, id) == 0) at.identity.id = id;
  return at;
}

}  // namespace wick
