#include "workcopy/update_mounts.h"

#include <sys/stat.h>

#include <cerrno>
#include <set>
#include <utility>

#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The directory a new file at `target` goes into, or the nearest one above
// it that exists, up to `root`; its status in `st`. Empty where something
// else lies on the way, which the update's checks refuse.
std::filesystem::path nearest_directory(FileSystem& fs, const std::filesystem::path& root,
                                        const std::filesystem::path& target, struct stat& st) {
  std::filesystem::path dir = target.parent_path();
  for (;;) {
    const int found = fs.lstat(dir, st);
    if (found == 0) return S_ISDIR(st.st_mode) ? dir : std::filesystem::path();
    if (found != ENOENT || dir == root) return {};
    dir = dir.parent_path();
  }
}

}  // namespace

std::vector<std::string> mounts_of_targets(FileSystem& fs, const std::filesystem::path& root,
                                           const std::vector<std::string>& targets) {
  struct stat marker;
  if (fs.lstat(root / kMarkerDir, marker) != 0) return {};
  std::set<std::string> mounts;
  for (const std::string& target : targets) {
    struct stat st;
    std::filesystem::path top = nearest_directory(fs, root, root / target, st);
    if (top.empty() || top == root || st.st_dev == marker.st_dev) continue;
    const dev_t device = st.st_dev;
    while (top.parent_path() != root) {
      if (fs.lstat(top.parent_path(), st) != 0 || st.st_dev != device) break;
      top = top.parent_path();
    }
    mounts.insert(top.lexically_relative(root).generic_string());
  }
  return {mounts.begin(), mounts.end()};
}

Result<UpdateJournal> with_mounts_seen(FileSystem& fs, const std::filesystem::path& root, UpdateJournal journal) {
  std::set<std::string> mounts(journal.mounts.begin(), journal.mounts.end());
  const std::size_t listed = mounts.size();
  for (std::string& seen : mounts_of_targets(fs, root, journal_targets(journal))) mounts.insert(std::move(seen));
  if (mounts.size() == listed) return journal;
  journal.mounts.assign(mounts.begin(), mounts.end());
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
