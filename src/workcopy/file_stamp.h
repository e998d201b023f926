// What the file system says of a file without reading it: enough to tell,
// as git's index does, that a file read before has not been written since.
#pragma once

#include <sys/stat.h>

#include <cstdint>

namespace wick {

struct FileStamp {
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  // Changed by every write and by setting the times back, which the
  // modification time alone would miss.
  std::int64_t ctime_ns = 0;
  std::uint64_t inode = 0;
  // The file system the file lies on: an inode number names a file only
  // within it.
  std::uint64_t device = 0;

  bool operator==(const FileStamp&) const = default;
};

FileStamp file_stamp_of(const struct stat& st);

// The current time of the clock the kernel stamps files with, in
// nanoseconds: a file written after this reads no earlier.
std::int64_t file_clock_now_ns();

}  // namespace wick
