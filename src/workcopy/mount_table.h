// The kernel's mount table, /proc/self/mountinfo (proc(5)): one line per
// mount of this process's namespace, its number first and its mount
// point fifth, where the machine's file system finds the mount a path
// lies on when statx does not tell it (kernels before 5.8). The text is
// the kernel's, read as any outside input: a line that does not read as a
// mount is no mount.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wick {

// Far above the table of a host with thousands of mounts.
inline constexpr std::size_t kMountTableLimit = std::size_t{16} << 20;

struct MountTableEntry {
  std::uint64_t id = 0;
  // Absolute, its escapes (\040 for a space, \011, \012, \134) read back.
  std::string mount_point;

  bool operator==(const MountTableEntry&) const = default;
};

// The mounts `text` lists, in its order: lines of a decimal number, a
// parent number, a device, a root, an absolute mount point, options, the
// optional fields and their "-" separator, then three more fields. Other
// lines are left out.
std::vector<MountTableEntry> parse_mount_table(std::string_view text);

// The number of the mount `resolved` lies on: an absolute path with no
// symbolic link, "." or ".." on its way. That is the mount whose mount
// point is its longest prefix of whole names; of mounts on the same point
// the last, which hides the ones before. None where no line holds it.
std::optional<std::uint64_t> mount_id_in_table(std::string_view text, std::string_view resolved);

}  // namespace wick
