#include "workcopy/update_mounts.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>

#include "workcopy/file_access.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// What tells two mounts apart: the device, and the kernel's number of the
// mount where it tells one.
struct MountIdentity {
  dev_t device = 0;
  std::optional<std::uint64_t> id;
};

bool same_mount(const MountIdentity& a, const MountIdentity& b) {
  return a.device == b.device && (!a.id || !b.id || *a.id == *b.id);
}

// The identity of the mount `path` lies on; false where nothing lies there.
bool identity_of(FileSystem& fs, const std::filesystem::path& path, MountIdentity& identity) {
  struct stat st;
  if (fs.lstat(path, st) != 0) return false;
  identity.device = st.st_dev;
  std::uint64_t id = 0;
  identity.id = fs.mount_id(path, id) == 0 ? std::optional<std::uint64_t>(id) : std::nullopt;
  return true;
}

// The directory a new file at `target` goes into, or the nearest one above
// it that exists, up to `root`. Empty where something else lies on the
// way, which the update's checks refuse.
std::filesystem::path nearest_directory(FileSystem& fs, const std::filesystem::path& root,
                                        const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  for (;;) {
    struct stat st;
    const int found = fs.lstat(dir, st);
    if (found == 0) return S_ISDIR(st.st_mode) ? dir : std::filesystem::path();
    if (found != ENOENT || dir == root) return {};
    dir = dir.parent_path();
  }
}

}  // namespace

bool is_mount_top(FileSystem& fs, const std::filesystem::path& dir) {
  MountIdentity own;
  MountIdentity parent;
  return identity_of(fs, dir, own) && identity_of(fs, dir.parent_path(), parent) && !same_mount(own, parent);
}

bool is_mount_in_place(FileSystem& fs, const std::filesystem::path& root, const std::string& mount) {
  const std::filesystem::path dir = root / mount;
  if (is_mount_top(fs, dir)) return true;
  // A directory right below the root, of another file system than
  // `.glimmerwick` (then a mount of its own): its targets get a stage
  // there as a mount's do, though it is no mount itself.
  MountIdentity own;
  MountIdentity marker;
  return mount.find('/') == std::string::npos && identity_of(fs, dir, own) &&
         identity_of(fs, root / kMarkerDir, marker) && !same_mount(own, marker);
}

std::vector<std::string> mounts_of_targets(FileSystem& fs, const std::filesystem::path& root,
                                           const std::vector<std::string>& targets) {
  MountIdentity marker;
  if (!identity_of(fs, root / kMarkerDir, marker)) return {};
  std::set<std::string> mounts;
  for (const std::string& target : targets) {
    std::filesystem::path top = nearest_directory(fs, root, root / target);
    MountIdentity own;
    if (top.empty() || top == root || !identity_of(fs, top, own) || same_mount(own, marker)) continue;
    for (MountIdentity above; top.parent_path() != root; top = top.parent_path()) {
      if (!identity_of(fs, top.parent_path(), above) || !same_mount(above, own)) break;
    }
    mounts.insert(top.lexically_relative(root).generic_string());
  }
  return {mounts.begin(), mounts.end()};
}

Status make_mount_stages(FileSystem& fs, const std::filesystem::path& root, const UpdateJournal& journal) {
  if (journal.mounts.empty()) return {};
  WICK_TRY(fs.replace_file(root / left_on_mounts_journal_relative(journal.stage), update_journal_text(journal)));
  for (const std::string& mount : journal.mounts) {
    const std::string relative = mount_stage_relative(mount, journal.stage);
    WICK_TRY(refuse_links_below(root, relative, fs));
    WICK_TRY(make_directories(root / relative, fs));
    fs.sync_directory(root / mount);
  }
  return {};
}

Status check_listed_mounts(FileSystem& fs, const std::filesystem::path& root, const UpdateJournal& journal) {
  for (const std::string& mount : journal.mounts) {
    const std::filesystem::path dir = root / mount;
    const std::filesystem::path stage = root / mount_stage_relative(mount, journal.stage);
    MountIdentity at_mount;
    MountIdentity at_stage;
    std::string wrong;
    if (!identity_of(fs, dir, at_mount)) {
      wrong = " is not there";
    } else if (!is_mount_in_place(fs, root, mount)) {
      wrong = " is not a mount";
    } else if (!identity_of(fs, stage, at_stage) || !same_mount(at_stage, at_mount)) {
      wrong = " is not the mount the update's staging directory " + stage.filename().string() + " lies on";
    }
    if (wrong.empty()) continue;
    return Error(dir.string() + wrong + ": the interrupted " + journal.what +
                 " switches files there through a staging directory on the file system mounted there; mount it "
                 "again where it was");
  }
  return {};
}

Result<UpdateJournal> with_mounts_seen(FileSystem& fs, const std::filesystem::path& root, UpdateJournal journal) {
  std::set<std::string> mounts(journal.mounts.begin(), journal.mounts.end());
  const std::size_t listed = mounts.size();
  for (std::string& seen : mounts_of_targets(fs, root, journal_targets(journal))) mounts.insert(std::move(seen));
  if (mounts.size() == listed) return journal;
  journal.mounts.assign(mounts.begin(), mounts.end());
  WICK_TRY(make_mount_stages(fs, root, journal));
  WICK_TRY(write_update_journal(root, journal, fs));
  return journal;
}

const std::string* mount_of(const UpdateJournal& journal, const std::string& path) {
  const std::string* deepest = nullptr;
  for (const std::string& mount : journal.mounts) {
    if (path.size() > mount.size() + 1 && path.starts_with(mount) && path[mount.size()] == '/') deepest = &mount;
  }
  return deepest;
}

std::string mount_stage_relative(const std::string& mount, std::string_view stage) {
  return mount + "/" + std::string(kMarkerDir) + std::string(stage);
}

}  // namespace wick
