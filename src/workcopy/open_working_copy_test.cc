/*
 * Runs the opening and locking of working copies against the real file system in scratch
 * directories. Writers are cut short by a checkout told to stop before a named step, and the next
 * open must then show either the old state or the finished new one. A recording sink shows whether
 * settling reported anything. Locks are held by the returned objects, so their scopes and explicit
 * releases decide who may enter in each test.
 */
#include "workcopy/open_working_copy.h"

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/stopped_at_step.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

using std::chrono::milliseconds;
using testing::ScratchDir;

// The wait for opens that should be refused or succeed at once, short so that a refusal does not
// hold up the test.
constexpr milliseconds kShort{50};

// From the first tree to the second, one file changes, one goes and one is new, so a switch has
// all three kinds of work to do.
const SpecTree kOld{{"layers/a.toml", "a1"}, {"routes/c.toml", "c1"}};
const SpecTree kNew{{"layers/a.toml", "a2"}, {"routes/d.toml", "d2"}};

// What settling told, by the root it settled.
struct Notes {
  std::vector<std::pair<std::filesystem::path, SettledUpdates>> lines;
  // The returned function holds a pointer to this object, so the object must outlive each call
  // that may use the sink.
  SettledSink sink() {
    return
        [this](const std::filesystem::path& root, const SettledUpdates& settled) { lines.emplace_back(root, settled); };
  }
};

// Gives success a text too, so one comparison checks both that an open failed and why.
std::string error_of(const Result<OpenedWorkingCopy>& opened) {
  return opened.ok() ? "opened" : opened.error().to_string();
}

TEST(OpenWorkingCopyTest, ReadersShareWritersTakeTurns) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kOld, testing::no_warning_expected(), real_file_system()).ok());
  Notes notes;
  // Starts in a subdirectory, so the search has to go up one level; the root checked below is
  // still that of the working copy.
  auto first = open_working_copy(dir / "layers", WorkingCopyAccess::Read, notes.sink(), real_file_system(), kShort);
  auto second = open_working_copy(dir.path(), WorkingCopyAccess::Read, notes.sink(), real_file_system(), kShort);
  ASSERT_TRUE(first.ok()) << error_of(first);
  ASSERT_TRUE(second.ok()) << error_of(second);
  EXPECT_EQ(first->wc.root, dir.path());
  EXPECT_EQ(first->wc.base.revision, 1);
  // Both readers still hold their shared locks, so the writer runs out of its wait.
  EXPECT_EQ(error_of(open_working_copy(dir.path(), WorkingCopyAccess::Write, notes.sink(), real_file_system(), kShort)),
            "another wickctl is changing this working copy");

  // Both must let go, since one shared lock left would be enough to keep the writer out.
  first->lock.release();
  second->lock.release();
  auto writer = open_working_copy(dir.path(), WorkingCopyAccess::Write, notes.sink(), real_file_system(), kShort);
  ASSERT_TRUE(writer.ok()) << error_of(writer);
  EXPECT_EQ(error_of(open_working_copy(dir.path(), WorkingCopyAccess::Read, notes.sink(), real_file_system(), kShort)),
            "another wickctl is changing this working copy");
  EXPECT_EQ(error_of(open_working_copy(dir.path(), WorkingCopyAccess::Write, notes.sink(), real_file_system(), kShort)),
            "another wickctl is changing this working copy");
  // Nothing was interrupted here, so no open had anything to settle.
  EXPECT_TRUE(notes.lines.empty());
}

TEST(OpenWorkingCopyTest, OutsideAnyNamesTheCommandToRun) {
  ScratchDir dir;
  Notes notes;
  for (WorkingCopyAccess access : {WorkingCopyAccess::Read, WorkingCopyAccess::Write}) {
    EXPECT_EQ(error_of(open_working_copy(dir.path(), access, notes.sink(), real_file_system(), kShort)),
              "not in a working copy (run `wickctl spec pull` first)");
  }
}

// A reader that comes while a writer is half way waits for it; when the
// writer dies there, the reader completes the switch and sees the result.
TEST(OpenWorkingCopyTest, AReaderSeesTheStateAfterAWriterThatDiedHalfWay) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kOld, testing::no_warning_expected(), real_file_system()).ok());
  Notes notes;
  auto writer = open_working_copy(dir.path(), WorkingCopyAccess::Write, notes.sink(), real_file_system());
  ASSERT_TRUE(writer.ok()) << error_of(writer);
  // Stops after layers/a.toml was switched and before routes/d.toml was, which leaves the tree
  // half old and half new. The lock taken above is still held, as if the writer were alive.
  ASSERT_FALSE(check_out_revision(dir.path(), 2, kNew, testing::no_warning_expected(), real_file_system(), std::nullopt,
                                  testing::stopped_at_step("write routes/d.toml"))
                   .ok());
  ASSERT_EQ(dir.read("layers/a.toml"), "a2");

  // The reader waits longer than any test runs: the writer's release, not
  // the machine's speed, lets it in.
  auto reader = std::async(std::launch::async, [&] {
    return open_working_copy(dir.path(), WorkingCopyAccess::Read, notes.sink(), real_file_system(),
                             std::chrono::hours(1));
  });
  // A timeout is the wanted result: the reader must still be waiting for the lock.
  EXPECT_EQ(reader.wait_for(milliseconds(200)), std::future_status::timeout);
  writer->lock.release();
  Result<OpenedWorkingCopy> read = reader.get();
  ASSERT_TRUE(read.ok()) << error_of(read);
  EXPECT_EQ(read->wc.base.revision, 2);
  // The reader asked for a shared lock, but completing the switch made it exclusive, and it stays
  // so.
  EXPECT_EQ(read->lock.kind(), LockKind::Exclusive);
  EXPECT_EQ(dir.read("routes/d.toml"), "d2");
  // The old file goes only because the reader finished the switch; the stopped writer never came
  // that far.
  EXPECT_FALSE(dir.exists("routes/c.toml"));
  ASSERT_EQ(notes.lines.size(), 1u);
  EXPECT_EQ(notes.lines.front().first, dir.path());
  // One pull completed, told once and under the root that was settled.
  EXPECT_EQ(notes.lines.front().second, (SettledUpdates{{{"pull of r2", {}}}, {}}));
}

// A checkout into a new directory, killed: before its journal there is no
// working copy (and the staging goes); after it, the working copy at the
// new revision.
TEST(OpenWorkingCopyTest, ACheckoutIntoANewDirectoryThatWasKilled) {
  // An empty revision means that the open should find no working copy at all.
  struct Case {
    std::string stopped_before;
    std::optional<std::int64_t> revision;
  };
  // The journal is the dividing line. Stopped before it is written, the new state is dropped;
  // stopped at a later step, even before base.json exists, it is completed to revision 2.
  const std::vector<Case> cases = {
      {"stage base", std::nullopt},
      {"journal", std::nullopt},
      {"write layers/a.toml", 2},
      {"base.json", 2},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::filesystem::path fresh = dir / "fresh";
    ASSERT_FALSE(check_out_revision(fresh, 2, kNew, testing::no_warning_expected(), real_file_system(), std::nullopt,
                                    testing::stopped_at_step(c.stopped_before))
                     .ok());
    Notes notes;
    auto opened = open_working_copy(fresh, WorkingCopyAccess::Read, notes.sink(), real_file_system(), kShort);
    if (!c.revision) {
      EXPECT_EQ(error_of(opened), "not in a working copy (run `wickctl spec pull` first)") << c.stopped_before;
      // Dropping a leftover staging directory is not reported, while a completed switch is
      // reported once.
      EXPECT_TRUE(notes.lines.empty()) << c.stopped_before;
    } else {
      ASSERT_TRUE(opened.ok()) << c.stopped_before << ": " << error_of(opened);
      EXPECT_EQ(opened->wc.base.revision, *c.revision);
      EXPECT_EQ(notes.lines.size(), 1u) << c.stopped_before;
    }
    // Holds in both outcomes: one open is enough to leave nothing behind for the next command to
    // settle.
    EXPECT_FALSE(needs_settling(fresh, real_file_system())) << c.stopped_before;
  }
}

// The inner scopes matter: the clean-up runs when the lock object is destroyed, so each check
// after a scope sees its result.
TEST(OpenWorkingCopyTest, DirectoriesMadeForACheckoutThatDidNotHappenGo) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "existing");
  Notes notes;
  {
    auto held = lock_checkout_target(dir / "new/deep", notes.sink(), real_file_system(), kShort);
    ASSERT_TRUE(held.ok()) << held.error().to_string();
    EXPECT_TRUE(dir.exists("new/deep/.glimmerwick/lock"));
    // The second attempt finds the directories already there and fails on the lock, and it must
    // not remove what the first one made.
    auto second = lock_checkout_target(dir / "new/deep", notes.sink(), real_file_system(), kShort);
    ASSERT_FALSE(second.ok());
    EXPECT_EQ(second.error().to_string(), "another wickctl is changing this working copy");
  }
  // The parent made on the way goes as well, not just the marker directory.
  EXPECT_FALSE(dir.exists("new"));
  {
    auto held = lock_checkout_target(dir / "existing", notes.sink(), real_file_system(), kShort);
    ASSERT_TRUE(held.ok()) << held.error().to_string();
  }
  // A directory that was there before is kept, and only the marker directory made inside it goes.
  EXPECT_TRUE(dir.exists("existing"));
  EXPECT_FALSE(dir.exists("existing/.glimmerwick"));
  {
    auto held = lock_checkout_target(dir / "pulled", notes.sink(), real_file_system(), kShort);
    ASSERT_TRUE(held.ok()) << held.error().to_string();
    // The checkout runs while the lock is held and writes base.json, which is what tells the
    // destructor to leave everything in place.
    ASSERT_TRUE(check_out_revision(dir / "pulled", 1, kOld, testing::no_warning_expected(), real_file_system()).ok());
  }
  EXPECT_EQ(dir.read("pulled/layers/a.toml"), "a1");
  // The lock file stays too, as part of the new working copy.
  EXPECT_TRUE(dir.exists("pulled/.glimmerwick/lock"));
}

TEST(OpenWorkingCopyTest, NoLockFileIsMadeThroughALink) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / "elsewhere");
  std::filesystem::create_directories(dir / "wc");
  // The marker directory is a link to another directory, where a lock file would land if the link
  // were followed.
  std::filesystem::create_directory_symlink(dir / "elsewhere", dir / "wc/.glimmerwick");
  Notes notes;
  auto held = lock_checkout_target(dir / "wc", notes.sink(), real_file_system(), kShort);
  ASSERT_FALSE(held.ok());
  const std::string refused = held.error().to_string();
  // Only the first line is compared, so the rest of the message may change freely.
  EXPECT_EQ(refused.substr(0, refused.find('\n')), (dir / "wc/.glimmerwick").string() + " is a symbolic link");
  // Being refused is not enough: the link's target must also be untouched.
  EXPECT_TRUE(std::filesystem::is_empty(dir / "elsewhere"));
}

}  // namespace
}  // namespace wick
