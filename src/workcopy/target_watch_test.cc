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

#include "workcopy/testing/scratch_dir.h"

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
          auto looked = expect_as_now(dir.path(), {"layers/a.toml", "layers/b.toml"});
          ASSERT_TRUE(looked.ok()) << trace << ": " << looked.error().to_string();
          ASSERT_EQ(looked->expected, expected) << trace;
          seen = looked->seen;
        }
        auto watch = TargetWatch::look(dir.path(), expected, seen);
        ASSERT_TRUE(watch.ok()) << trace << ": " << watch.error().to_string();
        EXPECT_EQ(watch->changed_at_first_look(), std::vector<std::string>{}) << trace;
        if (probed) {
          ChangeTimeTrust trust(dir / "scratch");
          watch->trust_stamps(trust);
        }
        row.change(dir);
        auto changed = watch->changed_now(dir.path());
        ASSERT_TRUE(changed.ok()) << trace << ": " << changed.error().to_string();
        EXPECT_EQ(*changed, row.changed) << trace;
        // A later command, which has only the journal, reads the bytes.
        auto settled = TargetWatch::unlooked(expected).changed_now(dir.path());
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
  auto watch = TargetWatch::look(dir.path(), {{"layers/a.toml", ExpectedContent::of("a1\n")},
                                              {"layers/b.toml", ExpectedContent::of("b1\n")},
                                              {"layers/c.toml", ExpectedContent::of("c1\n")},
                                              {"layers/d.toml", ExpectedContent::absent()}});
  ASSERT_TRUE(watch.ok()) << watch.error().to_string();
  EXPECT_EQ(watch->changed_at_first_look(),
            (std::vector<std::string>{"layers/a.toml", "layers/b.toml", "layers/d.toml"}));
  EXPECT_TRUE(watch->watches("layers/b.toml"));
  EXPECT_FALSE(watch->watches("layers/e.toml"));
}

}  // namespace
}  // namespace wick
