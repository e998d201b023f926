// Whether the change time of the file system an update writes on can be
// trusted to tell every change (change_time_probe.h): one answer per
// update, which the record of unchanged files and the target watch both
// take, probed the first time either asks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "workcopy/change_time_probe.h"
#include "workcopy/file_system.h"

namespace wick {

class ChangeTimeTrust {
 public:
  // Probes, when asked, on a file made on `fs` and removed in
  // `scratch_dir`, a directory of the update's own, by `calls` (a test's
  // stand-ins play other file systems).
  ChangeTimeTrust(std::filesystem::path scratch_dir, FileSystem& fs, ChangeTimeCalls calls = {});

  // The device of `scratch_dir` where its change time tells every change;
  // nullopt where it does not, or the probe could not be made.
  std::optional<std::uint64_t> trusted_device();
  bool trusted() { return trusted_device().has_value(); }

 private:
  std::filesystem::path scratch_dir_;
  FileSystem& fs_;
  ChangeTimeCalls calls_;
  bool probed_ = false;
  std::optional<std::uint64_t> device_;
};

}  // namespace wick
