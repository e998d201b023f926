// The stats of many files of one tree, taken on a few threads: most of a
// listing's time is the kernel's, and stats of different files do not wait
// on each other.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "workcopy/file_stamp.h"

namespace wick {

// What a listing keeps of one file's stat, or the errno that refused it.
struct FileStat {
  FileStamp stamp;
  mode_t mode = 0;
  int error = 0;
};

// The stats (links not followed) of the files at `paths`, '/'-separated
// below `dir`, in the order of `paths`. Helper threads that cannot start
// leave their share to the calling thread.
std::vector<FileStat> stat_files_below(const std::filesystem::path& dir, const std::vector<std::string>& paths);

}  // namespace wick
