/*
 * Lets a hook halt an update between steps, and works out sync names and directories from path
 * text alone, without touching the disk.
 */
#include "workcopy/update_steps.h"

#include <algorithm>
#include <set>

namespace wick {

Status StepGate::pass(std::string_view step) {
  if (!hook_) return {};
  switch (hook_(step)) {
    case StepAction::Go:
      return {};
    case StepAction::Fail:
      return Error("failed before " + std::string(step));
    case StepAction::Stop:
      // Not set for Fail: ~UpdateStaging reads it and then leaves the stage on disk.
      stopped_ = true;
      return Error("stopped before " + std::string(step));
  }
  return {};
}

std::string sync_step(std::string_view prefix, const std::filesystem::path& base, const std::filesystem::path& path) {
  return std::string(prefix) + path.lexically_relative(base).generic_string();
}

std::vector<std::filesystem::path> directories_up_to(const std::filesystem::path& top,
                                                     const std::vector<std::filesystem::path>& paths) {
  std::set<std::filesystem::path> seen;
  for (const std::filesystem::path& path : paths) {
    // The second test ends the walk at a root or empty path when `top` is no ancestor.
    for (std::filesystem::path dir = path.parent_path(); dir != top && dir != dir.parent_path();
         dir = dir.parent_path()) {
      // Whichever walk added this directory also covered those above it: after a/b/x, a/b/y stops
      // at once.
      if (!seen.insert(dir).second) break;
    }
  }
  std::vector<std::filesystem::path> dirs(seen.begin(), seen.end());
  // A name sorts after its parent's: the reverse order puts children first.
  std::reverse(dirs.begin(), dirs.end());
  return dirs;
}

}  // namespace wick
