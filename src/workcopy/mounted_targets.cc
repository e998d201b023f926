#include "workcopy/mounted_targets.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workcopy/clean_file_record.h"
#include "workcopy/import_record.h"
#include "workcopy/mount_identity.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Whether `a` and `b` lie on one mount: told by the kernel's mount ids
// where both have one, a bind mount of the same file system included, else
// by the device.
bool one_mount(const MountIdentity& a, const MountIdentity& b) {
  if (a.id && b.id) return *a.id == *b.id;
  return a.device == b.device;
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
  std::map<std::filesystem::path, std::optional<SeenPath>> dirs;
  for (const std::filesystem::path& place : switched_places(root, update)) {
    const std::optional<SeenPath> own = seen_on_mount(fs, place);
    if (!own) continue;
    auto [dir, added] = dirs.try_emplace(place.parent_path());
    if (added) dir->second = seen_on_mount(fs, place.parent_path());
    if (!dir->second || one_mount(own->identity, dir->second->identity)) continue;
    return Error(place.string() +
                 " is a mount point, which cannot be replaced or removed; nothing was written; unmount it, or mount "
                 "the directory that holds it instead, then run the command again");
  }
  return {};
}

}  // namespace wick
