// The kernel's mount table read as the machine's file system reads it
// where statx tells no mount id: which mount a resolved path lies on.
#include "workcopy/mount_table.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

// A table as a host with a working copy at /home/ann/wc gives it: the
// root, /proc, a disk at /home, a tmpfs at the working copy's `my layers`
// (its space escaped), a bind mount of /srv/data (of the same device as
// the root) at `bound`, `old` mounted over twice, and /dev/pts mounted
// over once.
const std::string kTable =
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "27 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
    "40 27 254:16 / /home rw,relatime shared:9 - ext4 /dev/vdb rw\n"
    "41 40 0:45 / /home/ann/wc/my\\040layers rw master:3 - tmpfs tmpfs rw,size=4k\n"
    "42 27 254:0 /srv/data /srv/data rw - ext4 /dev/vda rw\n"
    "43 40 254:0 /srv/data /home/ann/wc/bound rw shared:1 - ext4 /dev/vda rw\n"
    "44 40 0:46 / /home/ann/wc/old rw - tmpfs tmpfs rw\n"
    "45 40 0:47 / /home/ann/wc/old rw - tmpfs tmpfs rw\n"
    "26 23 0:24 / /dev/pts rw,relatime - devpts devpts rw\n"
    "29 26 0:26 / /dev/pts rw,relatime - devpts devpts rw\n"
    "46 40 0:48 / /home/ann/wc/back\\134slash rw - tmpfs tmpfs rw\n";

TEST(MountTable, APathLiesOnTheMountOfItsLongestMountPoint) {
  const struct {
    std::string path;
    std::optional<std::uint64_t> id;
  } rows[] = {
      {"/", 27},
      {"/etc/passwd", 27},
      {"/proc/self", 21},
      // A mount point lies on the mount made there, not on its parent's.
      {"/home", 40},
      {"/home/ann/wc", 40},
      {"/home/ann/wc/.glimmerwick", 40},
      {"/home/ann/wc/my layers", 41},
      {"/home/ann/wc/my layers/a.toml", 41},
      // By whole names: a sibling whose name begins as the mount point's
      // is not on it.
      {"/home/ann/wc/my layers2", 40},
      {"/home/ann/wc/my", 40},
      // A bind mount is a mount of its own, though of the root's device.
      {"/home/ann/wc/bound/a.toml", 43},
      {"/srv/data/a.toml", 42},
      {"/srv/database", 27},
      // The mount made last over a mount point hides those before it.
      {"/home/ann/wc/old/c.toml", 45},
      {"/dev/pts/0", 29},
      {"/home/ann/wc/back\\slash/x", 46},
  };
  for (const auto& row : rows) EXPECT_EQ(mount_id_in_table(kTable, row.path), row.id) << row.path;
}

TEST(MountTable, EscapesAreReadBack) {
  const std::vector<MountTableEntry> entries = parse_mount_table(
      "1 0 0:1 / / rw - rootfs rootfs rw\n"
      "2 1 0:2 / /a\\040b\\011c\\012d\\134e rw - tmpfs tmpfs rw\n"
      // A backslash that starts no escape, or one past a byte, is itself.
      "3 1 0:3 / /f\\g\\400\\04 rw - tmpfs tmpfs rw\n"
      // The kernel writes no trailing "/"; one is no part of the name.
      "4 1 0:4 / /h/ rw - tmpfs tmpfs rw");
  const std::vector<MountTableEntry> expected = {{1, "/"}, {2, "/a b\tc\nd\\e"}, {3, "/f\\g\\400\\04"}, {4, "/h"}};
  EXPECT_EQ(entries, expected);
}

// A line that is not a mount's is none, and the lines around it stay.
TEST(MountTable, ALineThatIsNoMountsIsLeftOut) {
  const std::string good = "27 1 254:0 / / rw - ext4 /dev/vda rw\n";
  const struct {
    std::string name;
    std::string line;
  } rows[] = {
      {"empty", ""},
      {"no separator", "30 27 0:9 / /x rw ext4 /dev/vda rw"},
      {"two fields past the separator", "30 27 0:9 / /x rw - ext4 /dev/vda"},
      {"four fields past the separator", "30 27 0:9 / /x rw - ext4 /dev/vda rw more"},
      {"a number that is not one", "3x 27 0:9 / /x rw - ext4 /dev/vda rw"},
      {"a negative number", "-3 27 0:9 / /x rw - ext4 /dev/vda rw"},
      {"a number past 64 bits", "18446744073709551616 27 0:9 / /x rw - ext4 /dev/vda rw"},
      {"a parent that is no number", "30 p 0:9 / /x rw - ext4 /dev/vda rw"},
      {"a relative mount point", "30 27 0:9 / x rw - ext4 /dev/vda rw"},
      {"a mount point with a NUL", "30 27 0:9 / /x\\000y rw - ext4 /dev/vda rw"},
      {"two spaces", "30 27 0:9 / /x  rw - ext4 /dev/vda rw"},
      {"a line cut short", "30 27 0:9 / /x"},
  };
  for (const auto& row : rows) {
    const std::vector<MountTableEntry> entries = parse_mount_table(good + row.line + "\n" + good);
    EXPECT_EQ(entries, (std::vector<MountTableEntry>{{27, "/"}, {27, "/"}})) << row.name;
    EXPECT_EQ(mount_id_in_table(good + row.line, "/x/y"), 27u) << row.name;
  }
  EXPECT_EQ(mount_id_in_table("", "/x"), std::nullopt);
  EXPECT_EQ(mount_id_in_table("30 27 0:9 / /x rw - ext4 /dev/vda rw\n", "/y"), std::nullopt);
  EXPECT_EQ(parse_mount_table("18446744073709551615 1 0:9 / /x rw - ext4 /dev/vda rw"),
            (std::vector<MountTableEntry>{{18446744073709551615u, "/x"}}));
}

}  // namespace
}  // namespace wick
