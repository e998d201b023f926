/*
 * Tells whether watched files still hold their expected content, by stamp where that suffices and
 * through look_at_target() otherwise. The two factories fill targets_; look() also keeps stamps,
 * which unchanged() later compares through stamp_tells(). Until trust_stamps() has set a device
 * that comparison fails, so each question goes back to look_at_target(). changed_now() puts the
 * same question to unchanged() for each target in map order.
 */
#include "workcopy/target_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

namespace wick {

Result<TargetWatch> TargetWatch::look(const std::filesystem::path& root, const ExpectedTargets& expected,
                                      FileSystem& fs, const TargetSightings& seen, ChangeTimeCalls calls) {
  TargetWatch watch;
  watch.calls_ = calls;
  watch.fs_ = &fs;
  watch.looked_at_ns_ = file_clock_now_ns();
  // A stamp is only as good as the look it came from, so the earlier time counts. With a sighting
  // at 100, a write at 105 and this look at 200, keeping 100 stops the 105 from passing
  // stamp_tells().
  if (!seen.stamps.empty()) watch.looked_at_ns_ = std::min(watch.looked_at_ns_, seen.looked_at_ns);
  for (const auto& [path, content] : expected) {
    Watched& watched = watch.targets_[path];
    watched.expected = content;
    if (const auto sighting = seen.stamps.find(path); sighting != seen.stamps.end()) {
      watched.stamp = sighting->second;
      continue;
    }
    WICK_ASSIGN(TargetLook look, look_at_target(root / path, fs, calls));
    // A mismatched target gets no stamp, so unchanged() looks at it afresh and notices if the
    // content has come back.
    if (!holds_expected(content, look)) {
      watch.changed_.push_back(path);
    } else if (look.kind == TargetLook::Kind::File) {
      watched.stamp = look.stamp;
    }
  }
  return watch;
}

TargetWatch TargetWatch::unlooked(const ExpectedTargets& expected, FileSystem& fs) {
  TargetWatch watch;
  watch.fs_ = &fs;
  for (const auto& [path, content] : expected) watch.targets_[path].expected = content;
  return watch;
}

void TargetWatch::trust_stamps(ChangeTimeTrust& trust) { trusted_device_ = trust.trusted_device(); }

bool TargetWatch::stamp_tells(const FileStamp& first, const FileStamp& now) const {
  // An empty trusted_device_ equals no device number, so an untrusted watch stops at the first
  // test.
  return trusted_device_ == first.device && first == now && first.ctime_ns < looked_at_ns_ &&
         first.mtime_ns < looked_at_ns_;
}

Result<bool> TargetWatch::unchanged(const std::filesystem::path& root, const std::string& path) const {
  const auto it = targets_.find(path);
  if (it == targets_.end()) return true;
  const std::filesystem::path file = root / path;
  if (it->second.stamp) {
    // Opened as a path only, never followed: a link there is stamped as
    // the link.
    int fd = -1;
    if (fs_->open(file, O_PATH | O_NOFOLLOW, 0, fd) == 0) {
      struct stat st;
      // A failed stat counts as not told and leads to the full look, not to an error.
      const bool told = calls_.stat(fd, &st) == 0 && stamp_tells(*it->second.stamp, file_stamp_of(st));
      ::close(fd);
      if (told) return true;
    }
  }
  WICK_ASSIGN(TargetLook look, look_at_target(file, *fs_, calls_));
  return holds_expected(it->second.expected, look);
}

Result<std::vector<std::string>> TargetWatch::changed_now(const std::filesystem::path& root) const {
  std::vector<std::string> changed;
  for (const auto& [path, watched] : targets_) {
    WICK_ASSIGN(bool same, unchanged(root, path));
    if (!same) changed.push_back(path);
  }
  return changed;
}

}  // namespace wick
