#include "workcopy/change_time_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// Stand-ins for file systems this machine does not have.
int change_time_follows(int fd, struct stat* st) {
  const int result = ::fstat(fd, st);
  st->st_ctim = st->st_mtim;
  return result;
}
int exfat(int fd, struct statfs* st) {
  const int result = ::fstatfs(fd, st);
  st->f_type = 0x2011bab0;
  return result;
}
int vfat(int fd, struct statfs* st) {
  const int result = ::fstatfs(fd, st);
  st->f_type = 0x4d44;
  return result;
}
int refused_times(int, const struct timespec*) {
  errno = EPERM;
  return -1;
}
int unreadable(int, struct stat*) {
  errno = EIO;
  return -1;
}

TEST(ChangeTimeProbeTest, TrustsOnlyAChangeTimeThatStaysWhereAChangePutIt) {
  struct Case {
    const char* name;
    ChangeTimeCalls calls;
    bool kept;
  };
  const Case cases[] = {
      {"this machine's file system", {}, true},
      {"the change time follows the modification time (sshfs)", {.stat = change_time_follows}, false},
      {"exFAT keeps no change time on disk", {.statfs = exfat}, false},
      {"nor does FAT", {.statfs = vfat}, false},
      {"times that cannot be set", {.set_times = refused_times}, false},
      {"times that cannot be read", {.stat = unreadable}, false},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("probe", "x");
    const int fd = ::open((dir / "probe").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    struct stat before;
    ASSERT_EQ(::fstat(fd, &before), 0);
    EXPECT_EQ(change_time_is_kept(fd, c.calls), c.kept) << c.name;
    // The file's modification time bounds the trust in a record: the probe
    // leaves it as it was.
    struct stat after;
    ASSERT_EQ(::fstat(fd, &after), 0);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.name;
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.name;
    ::close(fd);
  }
}

}  // namespace
}  // namespace wick
