#include "workcopy/change_time_trust.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace wick {

ChangeTimeTrust::ChangeTimeTrust(std::filesystem::path scratch_dir, ChangeTimeCalls calls)
    : scratch_dir_(std::move(scratch_dir)), calls_(calls) {}

std::optional<std::uint64_t> ChangeTimeTrust::trusted_device() {
  if (probed_) return device_;
  probed_ = true;
  std::string name = (scratch_dir_ / ".probe-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return device_;
  struct stat st;
  if (calls_.stat(fd, &st) == 0 && change_time_is_kept(fd, calls_)) device_ = static_cast<std::uint64_t>(st.st_dev);
  ::close(fd);
  ::unlink(name.c_str());
  return device_;
}

}  // namespace wick
