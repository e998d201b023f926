#include "workcopy/mounted_targets.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workcopy/clean_file_record.h"
#include "workcopy/import_record.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// What tells one mount from another: the kernel's mount id where it
// tells one, a bind mount of the same file system included, else the
// device.
struct MountOf {
  dev_t device = 0;
  std::optional<std::uint64_t> id;

  bool same_as(const MountOf& other) const {
    if (id && other.id) return *id == *other.id;
    return device == other.device;
  }
};

std::optional<MountOf> mount_of_place(FileSystem& fs, const std::filesystem::path& path) {
  struct stat st;
  if (fs.lstat(path, st) != 0) return std::nullopt;
  MountOf mount{st.st_dev, std::nullopt};
  std::uint64_t id = 0;
  if (fs.mount_id(path, id) == 0) mount.id = id;
  return mount;
}

// What the switch renames, replaces or removes, as far as it lies there
// now: the targets, then the records and the base copy it replaces.
std::vector<std::filesystem::path> switched_places(const std::filesystem::path& root, const WorkingCopyUpdate& update) {
  std::vector<std::filesystem::path> places;
  for (const auto& [path, content] : update.files) places.push_back(root / path);
  if (update.base_tree) places.push_back(root / kBaseTreeRelative);
  if (update.base_info) places.push_back(root / kBaseInfoRelative);
  if (update.import_record) places.push_back(root / kImportRecordRelative);
  if (update.clean_files) places.push_back(root / kCleanFilesRelative);
  return places;
}

}  // namespace

Status refuse_mounted_targets(const std::filesystem::path& root, const WorkingCopyUpdate& update, FileSystem& fs) {
  // Many targets share a directory: each is asked of once.
  std::map<std::filesystem::path, std::optional<MountOf>> dirs;
  for (const std::filesystem::path& place : switched_places(root, update)) {
    const std::optional<MountOf> own = mount_of_place(fs, place);
    if (!own) continue;
    auto [dir, added] = dirs.try_emplace(place.parent_path());
    if (added) dir->second = mount_of_place(fs, place.parent_path());
    if (!dir->second || own->same_as(*dir->second)) continue;
    return Error(place.string() +
                 " is a mount point, which cannot be replaced or removed; nothing was written; unmount it, or mount "
                 "the directory that holds it instead, then run the command again");
  }
  return {};
}

}  // namespace wick
