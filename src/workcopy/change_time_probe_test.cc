#include "workcopy/change_time_probe.h"

#include <fcntl.h>
#include <sys/stat.h>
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
// A change time that follows the modification time in whole seconds: it
// goes back with it, a moment apart from it.
int change_time_follows_in_whole_seconds(int fd, struct stat* st) {
  const int result = ::fstat(fd, st);
  st->st_ctim = {st->st_mtim.tv_sec, 0};
  return result;
}
// A change time that stays where the file was made, whatever changes.
int change_time_never_moves(int fd, struct stat* st) {
  const int result = ::fstat(fd, st);
  st->st_ctim = {1'700'000'000, 0};
  return result;
}
// A change time kept in whole seconds: a change within the file's second
// leaves it where it was.
int change_time_in_whole_seconds(int fd, struct stat* st) {
  const int result = ::fstat(fd, st);
  st->st_ctim.tv_nsec = 0;
  return result;
}
// Pauses that take no time, where only the answer after them matters.
int no_pause(const struct timespec*, struct timespec*) { return 0; }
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
      {"the change time goes back with the modification time, a moment apart",
       {.stat = change_time_follows_in_whole_seconds},
       false},
      {"the change time never moves", {.stat = change_time_never_moves, .sleep = no_pause}, false},
      {"a change time kept in whole seconds, trusted once the second has turned",
       {.stat = change_time_in_whole_seconds},
       true},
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
    // Written within a second, as a file almost always is.
    const struct timespec written[2] = {{0, UTIME_OMIT}, {1'750'000'000, 250'000'000}};
    ASSERT_EQ(::futimens(fd, written), 0);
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
