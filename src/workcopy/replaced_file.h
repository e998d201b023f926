// What writing a file of a working copy would replace: the writers that add
// files the user did not ask for by name (imports) go ahead over a file the
// base revision still has, and refuse to replace work found nowhere else.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "workcopy/file_system.h"

namespace wick {

enum class Replacement {
  // No regular file there (a link or a directory is for the writer to
  // refuse).
  Nothing,
  // The file already holds the new content.
  Same,
  // The file is as the base revision has it: its content is kept there.
  Unchanged,
  // The file is new or changed since the base revision: writing would lose
  // work found nowhere else.
  LocalWork,
};

// What writing `content` to `spec_path` below `root` replaces. `base_dir`
// is the base copy (`.glimmerwick/base`), empty outside a working copy,
// where every file there is the user's own. Files are read only as far as
// the content or the base copy's file is long.
Result<Replacement> replacement_of(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                                   std::string_view spec_path, std::string_view content, FileSystem& fs);

// True when a regular file is at `spec_path` below `root` and the base copy
// `base_dir` holds the same; false outside a working copy (`base_dir`
// empty).
Result<bool> unchanged_since_base(const std::filesystem::path& root, const std::filesystem::path& base_dir,
                                  std::string_view spec_path, FileSystem& fs);

// The refusal of a writer that would replace `paths` (LocalWork): names
// them and says how to go on, `instead` being the writer's own way
// ("import with another --prefix").
Error local_work_refusal(const std::vector<std::string>& paths, std::string_view instead);

}  // namespace wick
