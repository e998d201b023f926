#include "workcopy/target_watch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/change_time_probe.h"
#include "workcopy/file_system.h"
#include "workcopy/save_guard.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/working_copy_update.h"

namespace wick {
namespace {

using testing::ScratchDir;
namespace fs = std::filesystem;

// Writes `text` into the file in place (same inode), then puts its
// modification time back as it was: an editor that keeps times.
void rewrite_keeping_times(const fs::path& file, const std::string& text) {
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  const int fd = ::open(file.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::futimens(fd, times), 0);
  ::close(fd);
}

// Every change made after the first look is found, whether stamps are
// trusted to tell one (a file system whose change time tells every
// change) or the bytes are read again, and whether the first look read the
// files or stood on the command's own look that made the expectations; a
// file replaced by one of the very same bytes is no change.
TEST(TargetWatch, EveryChangeSinceTheFirstLookIsFound) {
  struct Row {
    std::string name;
    std::function<void(const ScratchDir&)> change;
    std::vector<std::string> changed;
  };
  const std::vector<Row> rows = {
      {"untouched", [](const ScratchDir&) {}, {}},
      {"rewritten in place, same size, its times put back",
       [](const ScratchDir& dir) { rewrite_keeping_times(dir / "layers/a.toml", "a9\n"); },
       {"layers/a.toml"}},
      {"replaced by a new file of the same bytes",
       [](const ScratchDir& dir) {
         dir.write("layers/.new", "a1\n");
         fs::rename(dir / "layers/.new", dir / "layers/a.toml");
       },
       {}},
      {"replaced by a link to the same bytes",
       [](const ScratchDir& dir) {
         dir.write("elsewhere.txt", "a1\n");
         fs::remove(dir / "layers/a.toml");
         fs::create_symlink(dir / "elsewhere.txt", dir / "layers/a.toml");
       },
       {"layers/a.toml"}},
      {"removed", [](const ScratchDir& dir) { fs::remove(dir / "layers/a.toml"); }, {"layers/a.toml"}},
      {"made where none was", [](const ScratchDir& dir) { dir.write("layers/b.toml", ""); }, {"layers/b.toml"}},
  };
  const ExpectedTargets expected{{"layers/a.toml", ExpectedContent::of("a1\n")},
                                 {"layers/b.toml", ExpectedContent::absent()}};
  for (const bool sighted : {false, true}) {
    for (const bool probed : {false, true}) {
      for (const Row& row : rows) {
        const std::string trace =
            row.name + (probed ? ", stamps probed" : "") + (sighted ? ", on the command's own look" : "");
        ScratchDir dir;
        dir.write("layers/a.toml", "a1\n");
        fs::create_directories(dir / "scratch");
        // Written a clock tick or more before the look, so that its stamp
        // may stand for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        TargetSightings seen;
        if (sighted) {
          auto looked = expect_as_now(dir.path(), {"layers/a.toml", "layers/b.toml"}, real_file_system());
          ASSERT_TRUE(looked.ok()) << trace << ": " << looked.error().to_string();
          ASSERT_EQ(looked->expected, expected) << trace;
          seen = looked->seen;
        }
        auto watch = TargetWatch::look(dir.path(), expected, real_file_system(), seen);
        ASSERT_TRUE(watch.ok()) << trace << ": " << watch.error().to_string();
        EXPECT_EQ(watch->changed_at_first_look(), std::vector<std::string>{}) << trace;
        if (probed) {
          ChangeTimeTrust trust(dir / "scratch", real_file_system());
          watch->trust_stamps(trust);
        }
        row.change(dir);
        auto changed = watch->changed_now(dir.path());
        ASSERT_TRUE(changed.ok()) << trace << ": " << changed.error().to_string();
        EXPECT_EQ(*changed, row.changed) << trace;
        // A later command, which has only the journal, reads the bytes.
        auto settled = TargetWatch::unlooked(expected, real_file_system()).changed_now(dir.path());
        ASSERT_TRUE(settled.ok()) << trace;
        EXPECT_EQ(*settled, row.changed) << trace;
        EXPECT_TRUE(fs::is_empty(dir / "scratch")) << trace;
      }
    }
  }
}

TEST(TargetWatch, TheFirstLookFindsWhatChangedSinceTheDecision) {
  ScratchDir dir;
  dir.write("layers/a.toml", "a2\n");
  dir.write("layers/c.toml", "c1\n");
  fs::create_directories(dir / "layers/d.toml");
  auto watch = TargetWatch::look(dir.path(),
                                 {{"layers/a.toml", ExpectedContent::of("a1\n")},
                                  {"layers/b.toml", ExpectedContent::of("b1\n")},
                                  {"layers/c.toml", ExpectedContent::of("c1\n")},
                                  {"layers/d.toml", ExpectedContent::absent()}},
                                 real_file_system());
  ASSERT_TRUE(watch.ok()) << watch.error().to_string();
  EXPECT_EQ(watch->changed_at_first_look(),
            (std::vector<std::string>{"layers/a.toml", "layers/b.toml", "layers/d.toml"}));
  EXPECT_TRUE(watch->watches("layers/b.toml"));
  EXPECT_FALSE(watch->watches("layers/e.toml"));
}

// The update's watch lets a stamp stand for a target's bytes only where
// the change time was probed and found telling every change, only on the
// device probed, and only for a stamp taken a tick before the look it
// stands on. Stand-ins for the file system's calls play file systems this
// machine does not have: on every one it has, a write moves the change
// time, and the stamp alone would find every save anyway.
// How the stand-in file system treats the targets (every file but the
// probe's own): their change time stays at `frozen_ctime_ns`, and they lie
// on another device than the probe's where `other_device`. The probe's
// file keeps its change time where `probe_kept`, and has it frozen too
// where not.
struct StandInFileSystem {
  std::int64_t frozen_ctime_ns = 1'700'000'000'000'000'000;
  bool other_device = false;
  bool probe_kept = true;
};
StandInFileSystem stand_in;

bool is_probe_file(int fd) {
  char name[4096];
  const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), name, sizeof name - 1);
  return n > 0 && std::string(name, n).find("/.probe-") != std::string::npos;
}

int stand_in_stat(int fd, struct stat* st) {
  const int result = ::fstat(fd, st);
  if (result != 0) return result;
  if (is_probe_file(fd) && stand_in.probe_kept) return result;
  st->st_ctim = {static_cast<time_t>(stand_in.frozen_ctime_ns / 1'000'000'000),
                 static_cast<long>(stand_in.frozen_ctime_ns % 1'000'000'000)};
  if (!is_probe_file(fd) && stand_in.other_device) st->st_dev ^= 1;
  return result;
}

int no_probe_pause(const struct timespec*, struct timespec*) { return 0; }

// Sets the file's modification time to `ns` on the file clock.
void set_mtime(const fs::path& file, std::int64_t ns) {
  const struct timespec times[2] = {{0, UTIME_OMIT},
                                    {static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
}

// A save made while the pull stages, that keeps the size and the
// modification time and, on the stand-in file system, the change time: the
// pull must find it by its bytes and write nothing.
TEST(TargetWatchTrust, ASaveThatKeepsEveryStampIsFoundByItsBytes) {
  struct Row {
    std::string name;
    StandInFileSystem file_system;
    // The command's own look the update's first look stands on, taken
    // this long before the target was last written; none where negative.
    std::int64_t sighted_before_write_ns;
  };
  const std::int64_t long_ago = file_clock_now_ns() - 3'600'000'000'000;
  const std::vector<Row> rows = {
      {"a change time that never moves (the probe finds it so)",
       {.frozen_ctime_ns = long_ago, .other_device = false, .probe_kept = false},
       -1},
      {"a target on a device that was not probed",
       {.frozen_ctime_ns = long_ago, .other_device = true, .probe_kept = true},
       -1},
      // The command looked, then the target was written within the same
      // tick, its stamp then taken as the sighting: the update's own first
      // look, later, must not move the clock the stamp is held against.
      {"a target written after the command's look that the update stands on",
       {.frozen_ctime_ns = 0, .other_device = false, .probe_kept = true},
       1'000'000},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    dir.write("layers/a.toml", "a1\n");
    stand_in = row.file_system;
    TargetSightings seen;
    if (row.sighted_before_write_ns >= 0) {
      const std::int64_t written = file_clock_now_ns();
      set_mtime(dir / "layers/a.toml", written);
      stand_in.frozen_ctime_ns = written;
      seen.looked_at_ns = written - row.sighted_before_write_ns;
      const int fd = ::open((dir / "layers/a.toml").c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_GE(fd, 0) << row.name;
      struct stat st {};
      ASSERT_EQ(stand_in_stat(fd, &st), 0) << row.name;
      ::close(fd);
      seen.stamps["layers/a.toml"] = file_stamp_of(st);
      // The update's own look comes well after.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      set_mtime(dir / "layers/a.toml", long_ago);
    }
    const ExpectedTargets expected{{"layers/a.toml", ExpectedContent::of("a1\n")}};
    const WorkingCopyUpdate update{"checkout of r2",
                                   SaveGuard::guarded_by("pull", LookedTargets{expected, seen}),
                                   {{"layers/a.toml", "a2\n"}},
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt,
                                   std::nullopt,
                                   ChangeTimeCalls{.stat = stand_in_stat, .sleep = no_probe_pause}};
    const UpdateStepHook save_while_staging = [&](std::string_view step) {
      if (step == "journal") rewrite_keeping_times(dir / "layers/a.toml", "a9\n");
      return StepAction::Go;
    };
    auto applied = apply_working_copy_update(dir.path(), update, testing::no_warning_expected(), real_file_system(),
                                             save_while_staging);
    if (applied.ok()) {
      ADD_FAILURE() << row.name << ": the pull wrote over the save, trusting its stamp";
      continue;
    }
    EXPECT_EQ(applied.error().to_string(),
              "layers/a.toml changed while the pull ran; nothing was written; run it again")
        << row.name;
    EXPECT_EQ(dir.read("layers/a.toml"), "a9\n") << row.name;
  }
  stand_in = {};
}

}  // namespace
}  // namespace wick
