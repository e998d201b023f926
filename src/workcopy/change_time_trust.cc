/*
 * Probes the scratch directory's file system at most once per object, through a file it creates
 * and unlinks itself, and answers later calls from the stored result.
 */
#include "workcopy/change_time_trust.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace wick {

ChangeTimeTrust::ChangeTimeTrust(std::filesystem::path scratch_dir, FileSystem& fs, ChangeTimeCalls calls)
    : scratch_dir_(std::move(scratch_dir)), fs_(fs), calls_(calls) {}

std::optional<std::uint64_t> ChangeTimeTrust::trusted_device() {
  if (probed_) return device_;
  // Set before the probe, so a failed open or stat stays nullopt and is not retried.
  probed_ = true;
  // The directory is new and the update's alone: the name is free.
  const std::filesystem::path name = scratch_dir_ / ".probe-change-time";
  int fd = -1;
  if (fs_.open(name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd) != 0) return device_;
  struct stat st;
  if (calls_.stat(fd, &st) == 0 && change_time_is_kept(fd, calls_)) device_ = static_cast<std::uint64_t>(st.st_dev);
  ::close(fd);
  fs_.unlink(name);
  return device_;
}

}  // namespace wick
