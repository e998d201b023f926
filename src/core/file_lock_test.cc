/*
 * Exercises FileLock on real files and directories, with a new temporary directory for each test.
 * Holder and rival live in the same process and still shut each other out, since a flock lock
 * belongs to an open file description and not to a process. The usual course is to take one lock,
 * try a second against it, release the first and try again; a waiter that has to block runs on a
 * second thread.
 */
#include "core/file_lock.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kNoWait{0};
// A waiter that waits as long as it takes: longer than any test may run, so
// that how slow the machine is never decides whether it gets the lock.
constexpr milliseconds kUntilLetGo = std::chrono::hours(1);

// An error is recorded as a test failure and also comes back as nullopt, so in a passing test
// nullopt can only mean that the time ran out.
std::optional<FileLock> try_lock(const std::filesystem::path& path, LockKind kind, milliseconds wait = kNoWait) {
  auto lock = FileLock::lock(path, kind, wait);
  EXPECT_TRUE(lock.ok()) << lock.error().to_string();
  return lock.ok() ? std::move(*lock) : std::nullopt;
}

TEST(FileLockTest, SharedLocksShareExclusiveOnesDoNot) {
  TempDir dir;
  const auto path = dir.path() / "lock";
  struct Case {
    LockKind held;
    LockKind wanted;
    bool granted;
  };
  const Case cases[] = {
      {LockKind::Shared, LockKind::Shared, true},
      {LockKind::Shared, LockKind::Exclusive, false},
      {LockKind::Exclusive, LockKind::Shared, false},
      {LockKind::Exclusive, LockKind::Exclusive, false},
  };
  for (const Case& c : cases) {
    std::optional<FileLock> held = try_lock(path, c.held);
    ASSERT_TRUE(held && held->valid());
    // A lock granted here is a temporary that ends with the statement, so after the release below
    // nothing holds the file and either kind must be granted.
    EXPECT_EQ(try_lock(path, c.wanted, milliseconds(30)).has_value(), c.granted);
    held->release();
    EXPECT_TRUE(try_lock(path, c.wanted).has_value());
  }
}

TEST(FileLockTest, AWaiterGetsTheLockWhenTheHolderLetsGo) {
  TempDir dir;
  const auto path = dir.path() / "lock";
  std::optional<FileLock> held = try_lock(path, LockKind::Exclusive);
  ASSERT_TRUE(held);
  // A thread of its own is forced: a deferred task would start only in get(), and wait_for would
  // answer deferred instead of timeout.
  auto waiter = std::async(std::launch::async, [&] { return try_lock(path, LockKind::Exclusive, kUntilLetGo); });
  EXPECT_EQ(waiter.wait_for(milliseconds(100)), std::future_status::timeout);
  held->release();
  EXPECT_TRUE(waiter.get().has_value());
}

// The holder removes the lock file before it lets go: the waiter must not
// count a lock on the removed file, which a newcomer would not see.
TEST(FileLockTest, ALockFileRemovedMeanwhileIsOpenedAgain) {
  TempDir dir;
  const auto path = dir.path() / "sub" / "lock";
  std::filesystem::create_directories(path.parent_path());
  std::optional<FileLock> held = try_lock(path, LockKind::Exclusive);
  ASSERT_TRUE(held);
  auto waiter = std::async(std::launch::async, [&] { return try_lock(path, LockKind::Exclusive, kUntilLetGo); });
  // The pause gives the waiter time to open the file that is about to go. The directory goes with
  // it, so the path can exist again only if the directory is made anew too.
  std::this_thread::sleep_for(milliseconds(50));
  std::filesystem::remove_all(path.parent_path());
  held->release();
  std::optional<FileLock> got = waiter.get();
  ASSERT_TRUE(got);
  EXPECT_TRUE(std::filesystem::exists(path));
  // A newcomer opens whatever lies at the path now; its refusal shows that the waiter's lock is on
  // that very file.
  EXPECT_FALSE(try_lock(path, LockKind::Exclusive).has_value());
}

TEST(FileLockTest, ASharedLockBecomesExclusiveWhenTheOthersLetGo) {
  TempDir dir;
  const auto path = dir.path() / "lock";
  std::optional<FileLock> mine = try_lock(path, LockKind::Shared);
  std::optional<FileLock> other = try_lock(path, LockKind::Shared);
  ASSERT_TRUE(mine && other);
  EXPECT_FALSE(mine->make_exclusive(milliseconds(30)));
  // The failed upgrade has cost the shared lock as well, so a new one is taken before the second
  // try.
  EXPECT_FALSE(mine->valid());
  mine = try_lock(path, LockKind::Shared);
  other->release();
  ASSERT_TRUE(mine->make_exclusive(milliseconds(30)));
  EXPECT_EQ(mine->kind(), LockKind::Exclusive);
  EXPECT_FALSE(try_lock(path, LockKind::Shared).has_value());
}

TEST(FileLockTest, ReadOnlyPlaces) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "ro");
  std::filesystem::permissions(dir.path() / "ro",
                               std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto lock = FileLock::lock(dir.path() / "ro/lock", LockKind::Shared, kNoWait, true);
  ASSERT_TRUE(lock.ok());
  ASSERT_TRUE(lock->has_value());
  // Nothing could be created, yet the call succeeds with an object that holds no lock; the writer
  // below, without read_only_ok, gets an error.
  EXPECT_FALSE((*lock)->valid());
  auto writer = FileLock::lock(dir.path() / "ro/lock", LockKind::Exclusive, kNoWait);
  EXPECT_FALSE(writer.ok());
  std::filesystem::permissions(dir.path() / "ro", std::filesystem::perms::owner_all);
}

TEST(FileLockTest, DirectoriesLockToo) {
  TempDir dir;
  std::optional<FileLock> held = FileLock::lock_directory(dir.path(), kNoWait);
  ASSERT_TRUE(held);
  EXPECT_FALSE(FileLock::lock_directory(dir.path(), milliseconds(30)).has_value());
  held->release();
  EXPECT_TRUE(FileLock::lock_directory(dir.path(), kNoWait).has_value());
  EXPECT_FALSE(FileLock::lock_directory(dir.path() / "missing", kNoWait).has_value());
}

}  // namespace
}  // namespace wick
