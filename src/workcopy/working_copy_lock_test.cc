#include "workcopy/working_copy_lock.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/process_identity.h"
#include "core/testing/other_process.h"
#include "workcopy/checkout.h"
#include "workcopy/file_access.h"
#include "workcopy/holder_record.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/failing_file_system.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/stopped_at_step.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

using std::chrono::milliseconds;
using testing::FailingFileSystem;
using testing::FileSystemCall;
using testing::FileSystemKind;
using testing::OtherProcess;
using testing::PlayedFileSystem;
using testing::PlayedKind;
using testing::ScratchDir;

constexpr milliseconds kWait{50};

const SpecTree kAtR1{{"layers/a.toml", "a1"}, {"routes/c.toml", "c1"}};
const SpecTree kAtR2{{"layers/a.toml", "a2"}, {"routes/d.toml", "d2"}};

const SettledSink kNoNote = [](const std::filesystem::path&, const SettledUpdates& settled) {
  ADD_FAILURE() << "settled " << settled.completed.size() << " update(s)";
};

std::string failure_of(const Result<OpenedWorkingCopy>& opened) {
  return opened.ok() ? "opened" : opened.error().to_string();
}

// A pull to r2 through `fs`, stopped half way: its journal is there,
// routes/c.toml removed, routes/d.toml not written yet.
void pull_half_way(const ScratchDir& dir, FileSystem& fs) {
  ASSERT_FALSE(check_out_revision(dir.path(), 2, kAtR2, testing::notes_of_any_file_system_allowed(), fs, std::nullopt,
                                  testing::stopped_at_step("write routes/d.toml"))
                   .ok());
  ASSERT_TRUE(has_update_journal(dir.path(), real_file_system()));
  ASSERT_FALSE(dir.exists("routes/c.toml"));
  ASSERT_FALSE(dir.exists("routes/d.toml"));
}

// A command through a FUSE view of the working copy that passes no lock on
// (bindfs), and one that reaches it any other way (the directory beneath,
// or another such view): while one holds it for an update, the other
// neither writes nor completes the update's journal, whichever began.
TEST(WorkingCopyLockTest, CommandsThroughTwoViewsTakeTurns) {
  for (const PlayedKind& other_way : testing::file_system_kinds()) {
    // A view shows the mounts of the directory beneath it; the played view
    // plays none, so it pairs with the kinds that play none.
    if (!testing::played_mount_points(other_way.kind).empty()) continue;
    for (const bool view_first : {true, false}) {
      const std::string trace =
          std::string(view_first ? "a FUSE view, then" : "then a FUSE view, after") + " a command" + other_way.name;
      ScratchDir dir;
      ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
      PlayedFileSystem view(FileSystemKind::FuseView, dir / "layers");
      PlayedFileSystem other(other_way.kind, dir / "layers");
      FileSystem& first = view_first ? static_cast<FileSystem&>(view) : other;
      FileSystem& second = view_first ? static_cast<FileSystem&>(other) : view;

      auto writer = open_working_copy(dir.path(), WorkingCopyAccess::Write, kNoNote, first, kWait);
      ASSERT_TRUE(writer.ok()) << trace << ": " << failure_of(writer);
      EXPECT_EQ(failure_of(open_working_copy(dir.path(), WorkingCopyAccess::Write, kNoNote, second, kWait)),
                kWorkingCopyBusy)
          << trace;
      pull_half_way(dir, first);
      // A reader would complete the journal it finds: not while its
      // command holds the working copy.
      EXPECT_EQ(failure_of(open_working_copy(dir.path(), WorkingCopyAccess::Read, kNoNote, second, kWait)),
                kWorkingCopyBusy)
          << trace;
      EXPECT_TRUE(has_update_journal(dir.path(), real_file_system())) << trace;
      EXPECT_FALSE(dir.exists("routes/d.toml")) << trace;

      writer->lock.release();
      std::vector<SettledUpdates> settled;
      const SettledSink heard = [&](const std::filesystem::path&, const SettledUpdates& s) { settled.push_back(s); };
      auto reader = open_working_copy(dir.path(), WorkingCopyAccess::Read, heard, second, kWait);
      ASSERT_TRUE(reader.ok()) << trace << ": " << failure_of(reader);
      EXPECT_EQ(reader->wc.base.revision, 2) << trace;
      EXPECT_EQ(dir.read("routes/d.toml"), "d2") << trace;
      EXPECT_EQ(settled.size(), 1u) << trace;
    }
  }
}

// A bindfs view of a directory, mounted for one test and unmounted after
// it; not mounted where bindfs is missing or may not mount here.
class BindfsView {
 public:
  BindfsView(const std::filesystem::path& under, const std::filesystem::path& view) : view_(view) {
    std::filesystem::create_directories(view);
    const std::string command = "timeout 20 bindfs '" + under.string() + "' '" + view.string() + "' >/dev/null 2>&1";
    mounted_ = std::system(command.c_str()) == 0;
  }
  ~BindfsView() {
    if (!mounted_) return;
    const std::string command =
        "fusermount -u '" + view_.string() + "' >/dev/null 2>&1 || umount '" + view_.string() + "' >/dev/null 2>&1";
    (void)std::system(command.c_str());
  }
  BindfsView(const BindfsView&) = delete;
  BindfsView& operator=(const BindfsView&) = delete;
  bool mounted() const { return mounted_; }

 private:
  std::filesystem::path view_;
  bool mounted_ = false;
};

// The same on a real bindfs view, which passes no lock on: a pull held
// through the view keeps a command on the directory beneath out, writer or
// reader; the reader that waits gets in once the pull lets go, and
// completes what it left.
TEST(WorkingCopyLockTest, ARealBindfsViewAndTheDirectoryBeneathTakeTurns) {
  ScratchDir dir;
  const std::filesystem::path under = dir / "wc";
  const std::filesystem::path seen = dir / "view";
  ASSERT_TRUE(check_out_revision(under, 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
  BindfsView view(under, seen);
  if (!view.mounted()) GTEST_SKIP() << "bindfs cannot mount here";
  FileSystem& fs = real_file_system();
  {
    auto writer = open_working_copy(seen, WorkingCopyAccess::Write, kNoNote, fs, kWait);
    ASSERT_TRUE(writer.ok()) << failure_of(writer);
    ASSERT_FALSE(check_out_revision(seen, 2, kAtR2, testing::notes_of_any_file_system_allowed(), fs, std::nullopt,
                                    testing::stopped_at_step("write routes/d.toml"))
                     .ok());
    EXPECT_EQ(failure_of(open_working_copy(under, WorkingCopyAccess::Write, kNoNote, fs, kWait)), kWorkingCopyBusy);
    EXPECT_EQ(failure_of(open_working_copy(under, WorkingCopyAccess::Read, kNoNote, fs, kWait)), kWorkingCopyBusy);
    EXPECT_TRUE(has_update_journal(under, fs));
    EXPECT_FALSE(std::filesystem::exists(under / "routes/d.toml"));
    std::vector<SettledUpdates> settled;
    const SettledSink heard = [&](const std::filesystem::path&, const SettledUpdates& s) { settled.push_back(s); };
    auto reader = std::async(std::launch::async, [&] {
      return open_working_copy(under, WorkingCopyAccess::Read, heard, fs, std::chrono::hours(1));
    });
    EXPECT_EQ(reader.wait_for(milliseconds(300)), std::future_status::timeout);
    writer->lock.release();
    Result<OpenedWorkingCopy> read = reader.get();
    ASSERT_TRUE(read.ok()) << failure_of(read);
    EXPECT_EQ(read->wc.base.revision, 2);
    EXPECT_EQ(settled.size(), 1u);
  }
  EXPECT_EQ(dir.read("wc/routes/d.toml"), "d2");
}

// The record as earlier versions wrote it: three members, no namespace
// and no host.
std::string earlier_holder_text(const ProcessIdentity& holder) {
  return "{\"boot\":\"" + holder.boot + "\",\"pid\":" + std::to_string(holder.pid) +
         ",\"started\":" + std::to_string(holder.started) + "}\n";
}

// What the record of the working copy's holder names, and whether a
// writer takes it over: only where that process is gone. One this command
// cannot look at (another PID namespace, another boot) is never taken
// for gone: the writer stops naming it and how to clear it.
TEST(WorkingCopyLockTest, ARecordIsTakenOverOnlyWhenItsProcessIsGone) {
  OtherProcess running;
  OtherProcess ended;
  const ProcessIdentity gone = ended.identity();
  ended.end();
  OtherProcess zombie;
  zombie.kill_unreaped();
  ProcessIdentity other_boot = running.identity();
  other_boot.boot = "0f6bd3cc-5d8e-4a52-9bb6-000000000000";
  ProcessIdentity gone_other_boot = gone;
  gone_other_boot.boot = other_boot.boot;
  ProcessIdentity other_namespace = running.identity();
  other_namespace.ns += 1;
  other_namespace.host = "box-7";
  ProcessIdentity gone_other_namespace = gone;
  gone_other_namespace.ns += 1;
  ProcessIdentity restarted = running.identity();
  restarted.started += 1;
  const std::string name_no_process = " names no process";
  const auto out_of_sight = [](const ProcessIdentity& holder) {
    return " names " + holder_description(holder) + ", which holds the working copy; this command cannot look at it";
  };
  std::string with_unknown_member = holder_text(gone);
  with_unknown_member.insert(1, "\"lease\":1,");
  std::string pid_zero = earlier_holder_text(gone);
  pid_zero.replace(pid_zero.find("\"pid\":") + 6, std::to_string(gone.pid).size(), "0");
  struct Row {
    std::string name;
    std::string record;
    // The failure's first line, or "" where the writer takes over.
    std::string refused;
    // More of it, where it says more.
    std::string advice = "";
  };
  const std::vector<Row> rows = {
      {"of a process that runs", holder_text(running.identity()), kWorkingCopyBusy},
      {"of a process that runs, as earlier versions record it", earlier_holder_text(running.identity()),
       kWorkingCopyBusy},
      {"of this process, held elsewhere in it", holder_text(this_process()), kWorkingCopyBusy},
      {"of a process that ended", holder_text(gone), ""},
      {"of a process that ended, as earlier versions record it", earlier_holder_text(gone), ""},
      {"of a process killed but not yet reaped", holder_text(zombie.identity()), ""},
      {"of a process whose id was taken again", holder_text(restarted), ""},
      {"of a process of another boot", holder_text(other_boot), kWorkingCopyBusy, out_of_sight(other_boot)},
      {"of a process of another boot, its id gone here", holder_text(gone_other_boot), kWorkingCopyBusy,
       out_of_sight(gone_other_boot)},
      {"of a process of another boot, as earlier versions record it", earlier_holder_text(gone_other_boot),
       kWorkingCopyBusy, out_of_sight(ProcessIdentity{gone.pid, other_boot.boot, gone.started, 0, ""})},
      {"of a process of another PID namespace", holder_text(other_namespace), kWorkingCopyBusy,
       out_of_sight(other_namespace)},
      {"of a process of another PID namespace, its id gone here", holder_text(gone_other_namespace), kWorkingCopyBusy,
       out_of_sight(gone_other_namespace)},
      {"left empty", "", kWorkingCopyBusy, name_no_process},
      {"damaged", "{\"pid\":", kWorkingCopyBusy, name_no_process},
      {"naming process 0", pid_zero, kWorkingCopyBusy, name_no_process},
      {"with a member it does not know", with_unknown_member, kWorkingCopyBusy, name_no_process},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
    dir.write(kHolderRelative, row.record);
    Result<WorkingCopyLock> lock = lock_working_copy(dir.path(), LockKind::Exclusive, real_file_system(), kWait);
    if (row.refused.empty()) {
      ASSERT_TRUE(lock.ok()) << row.name << ": " << lock.error().to_string();
      EXPECT_EQ(dir.read(kHolderRelative), holder_text(this_process())) << row.name;
      lock->release();
      EXPECT_FALSE(dir.exists(kHolderRelative)) << row.name;
      continue;
    }
    ASSERT_FALSE(lock.ok()) << row.name;
    const std::string said = lock.error().to_string();
    EXPECT_EQ(said.substr(0, said.find('\n')), row.refused) << row.name;
    if (!row.advice.empty()) {
      EXPECT_NE(said.find(holder_file_path(dir.path()).string() + row.advice), std::string::npos)
          << row.name << ": " << said;
      // One of a process out of sight says how to clear it once that ends.
      if (row.advice != name_no_process) {
        EXPECT_NE(said.find("\nOnce that process has ended, remove " + holder_file_path(dir.path()).string() + ":"),
                  std::string::npos)
            << row.name << ": " << said;
      }
    }
    EXPECT_EQ(dir.read(kHolderRelative), row.record) << row.name;
    // A reader that has nothing to complete is no writer.
    EXPECT_TRUE(lock_working_copy(dir.path(), LockKind::Shared, real_file_system(), kWait).ok()) << row.name;
  }
}

// A command taking the working copy at `root` through a FUSE view of its
// own that passes no lock on, on a thread of its own, held before each
// change it makes to the files until the test lets it go on: commands
// starting at once through views whose locks do not see one another, in
// the order the test plays.
class Taker {
 public:
  static constexpr int kAll = INT_MAX;

  Taker(const std::filesystem::path& root, milliseconds wait)
      : view_(FileSystemKind::FuseView, root / "layers"), fs_(view_, root) {
    fs_.before_each_change([this](const FileSystemCall&) { hold(); });
    thread_ = std::thread([this, root, wait] {
      Result<WorkingCopyLock> lock = lock_working_copy(root, LockKind::Exclusive, fs_, wait);
      const std::lock_guard<std::mutex> guard(mutex_);
      lock_ = std::make_unique<Result<WorkingCopyLock>>(std::move(lock));
      turn_.notify_all();
    });
  }
  Taker(const Taker&) = delete;
  Taker& operator=(const Taker&) = delete;
  ~Taker() {
    go(kAll);
    thread_.join();
  }

  // Lets it make `changes` more, and waits until it has made them and
  // waits before the next one, or has ended.
  void go(int changes) {
    std::unique_lock<std::mutex> guard(mutex_);
    allowed_ = changes == kAll ? kAll : made_ + changes;
    turn_.notify_all();
    turn_.wait(guard, [this] { return lock_ != nullptr || (waiting_ && made_ == allowed_); });
  }

  // Once it has ended: whether it holds the working copy, and what it got.
  bool holds() const { return lock_->ok(); }
  std::string outcome() const { return lock_->ok() ? "holds" : lock_->error().to_string(); }

 private:
  void hold() {
    std::unique_lock<std::mutex> guard(mutex_);
    waiting_ = true;
    turn_.notify_all();
    turn_.wait(guard, [this] { return made_ < allowed_; });
    waiting_ = false;
    ++made_;
  }

  PlayedFileSystem view_;
  FailingFileSystem fs_;
  std::mutex mutex_;
  std::condition_variable turn_;
  int allowed_ = 0;
  int made_ = 0;
  bool waiting_ = false;
  std::thread thread_;
  // Last, so that the lock lets go through the file system while it is.
  std::unique_ptr<Result<WorkingCopyLock>> lock_;
};

// A working copy whose record of its holder names a process killed as it
// held it.
void left_by_a_killed_command(const ScratchDir& dir) {
  OtherProcess killed;
  const ProcessIdentity gone = killed.identity();
  killed.end();
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
  dir.write(kHolderRelative, holder_text(gone));
}

// Three commands start at once through views whose locks do not see one
// another, over the record of a killed one, and each reads that record
// before any changes a file. The first goes on and holds the working
// copy; the second makes some changes more; the third goes as far as it
// can; the second ends. However far the second had gone, one of them holds
// the working copy, and its record is there.
TEST(WorkingCopyLockTest, CommandsTakingOverOneRecordAtOnceLeaveOneHolder) {
  for (const int second_goes : {1, 2, 3}) {
    const std::string trace = "the second making " + std::to_string(second_goes) + " change(s) more";
    ScratchDir dir;
    left_by_a_killed_command(dir);
    Taker first(dir.path(), kWait);
    Taker second(dir.path(), kWait);
    Taker third(dir.path(), kWait);
    for (Taker* taker : {&first, &second, &third}) taker->go(1);
    first.go(Taker::kAll);
    second.go(second_goes);
    third.go(Taker::kAll);
    second.go(Taker::kAll);
    EXPECT_EQ(first.holds() + second.holds() + third.holds(), 1)
        << trace << ": the first " << first.outcome() << "; the second " << second.outcome() << "; the third "
        << third.outcome();
    EXPECT_EQ(dir.read(kHolderRelative), holder_text(this_process())) << trace;
  }
}

// Commands through views whose locks do not see one another, starting
// together over the record of a killed one, again and again: never do two
// hold the working copy at once.
TEST(WorkingCopyLockTest, CommandsThroughViewsTakingOverARecordHoldOneAtATime) {
  constexpr int kRounds = 20;
  constexpr int kCommands = 4;
  ScratchDir dir;
  left_by_a_killed_command(dir);
  const std::string left = dir.read(kHolderRelative);
  for (int round = 0; round < kRounds; ++round) {
    dir.write(kHolderRelative, left);
    std::atomic<int> ready{0};
    std::atomic<int> holding{0};
    std::atomic<int> most{0};
    std::atomic<int> held{0};
    std::vector<std::thread> commands;
    for (int i = 0; i < kCommands; ++i) {
      commands.emplace_back([&] {
        PlayedFileSystem view(FileSystemKind::FuseView, dir / "layers");
        ready.fetch_add(1);
        while (ready.load() < kCommands) std::this_thread::yield();
        Result<WorkingCopyLock> lock = lock_working_copy(dir.path(), LockKind::Exclusive, view, milliseconds(5000));
        if (!lock.ok()) return;
        const int now = holding.fetch_add(1) + 1;
        int seen = most.load();
        while (now > seen && !most.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::yield();
        holding.fetch_sub(1);
        held.fetch_add(1);
        lock->release();
      });
    }
    for (std::thread& command : commands) command.join();
    ASSERT_EQ(most.load(), 1) << "round " << round;
    EXPECT_EQ(held.load(), kCommands) << "round " << round;
  }
}

// A command killed as it took over the record of a killed one, holding its
// claim on it or once it had removed it: the next command takes the
// working copy all the same, and what the killed one left is found and
// removed as what killed writers leave. Killed as it made its claim, the
// claim empty, it stops the next command, which names the claim and says
// what to do; done, the command after takes the working copy.
TEST(WorkingCopyLockTest, ACommandKilledAsItTookOverARecordStopsNoOther) {
  struct Row {
    std::string name;
    // The change it was killed at: the `nth` such call.
    std::string call;
    int nth;
    // Whether it had made the file that call makes, and written nothing.
    bool made_empty;
    // Whether its claim is left once the next command holds: where the
    // record it claimed is gone, nothing calls for the claim's removal.
    bool leaves_claim;
  };
  const std::vector<Row> rows = {
      {"holding its claim", "unlink", 1, false, false},
      {"once it had removed the record", "unlink", 2, false, true},
      // The first file it makes is its own record, which it could not.
      {"as it made its claim", "open", 2, true, false},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    left_by_a_killed_command(dir);
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
      FailingFileSystem fs(real_file_system(), dir.path());
      int calls = 0;
      fs.before_each_change([&](const FileSystemCall& call) {
        if (call.call != row.call || ++calls != row.nth) return;
        if (row.made_empty) dir.write(call.path.string(), "");
        ::_exit(0);
      });
      (void)lock_working_copy(dir.path(), LockKind::Exclusive, fs, kWait);
      ::_exit(1);
    }
    int status = 0;
    while (::waitpid(killed, &status, 0) < 0 && errno == EINTR) {
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << row.name;

    Result<WorkingCopyLock> lock = lock_working_copy(dir.path(), LockKind::Exclusive, real_file_system(), kWait);
    if (row.made_empty) {
      ASSERT_FALSE(lock.ok()) << row.name;
      const std::string said = lock.error().to_string();
      const std::size_t named = said.find(" names no process: wickctl keeps there which process is taking over");
      ASSERT_NE(named, std::string::npos) << row.name << ": " << said;
      const std::filesystem::path claim = said.substr(said.find('\n') + 1, named - said.find('\n') - 1);
      EXPECT_EQ(claim.parent_path(), dir / kMarkerDir) << row.name << ": " << said;
      EXPECT_TRUE(std::filesystem::remove(claim)) << row.name << ": " << said;
      lock = lock_working_copy(dir.path(), LockKind::Exclusive, real_file_system(), kWait);
    }
    ASSERT_TRUE(lock.ok()) << row.name << ": " << lock.error().to_string();
    EXPECT_EQ(dir.read(kHolderRelative), holder_text(this_process())) << row.name;
    EXPECT_EQ(needs_settling(dir.path(), real_file_system()), row.leaves_claim) << row.name;
    auto settled = settle_working_copy(dir.path(), real_file_system());
    ASSERT_TRUE(settled.ok()) << row.name << ": " << settled.error().to_string();
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir / kMarkerDir)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".")) left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>{}) << row.name;
  }
}

// A journal whose command still runs, found by a command the lock did not
// keep out (a version that made no record, a record removed by hand): it
// says which process holds it and stops, the switch left to that process;
// once that process is gone the journal is completed as any.
TEST(WorkingCopyLockTest, AJournalOfACommandStillRunningIsNotCompleted) {
  for (const std::string& stopped_at : {std::string("write routes/d.toml"), std::string("clean")}) {
    ScratchDir dir;
    ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
    ASSERT_FALSE(check_out_revision(dir.path(), 2, kAtR2, testing::no_warning_expected(), real_file_system(),
                                    std::nullopt, testing::stopped_at_step(stopped_at))
                     .ok());
    // The journal as another process wrote it, where this one finds it.
    std::filesystem::path journal = update_journal_path(dir.path());
    if (!has_update_journal(dir.path(), real_file_system())) {
      for (const auto& entry : std::filesystem::directory_iterator(dir / kMarkerDir)) {
        if (entry.path().filename().string().starts_with(".stage-")) journal = entry.path() / "journal.json";
      }
    }
    auto text = read_regular_file(journal, real_file_system());
    ASSERT_TRUE(text.ok()) << stopped_at;
    auto record = parse_update_journal(*text);
    ASSERT_TRUE(record.ok()) << stopped_at;
    ASSERT_EQ(record->holder, this_process()) << stopped_at;
    OtherProcess writer;
    record->holder = writer.identity();
    ASSERT_TRUE(real_file_system().replace_file(journal, update_journal_text(*record)).ok());

    auto refused = settle_working_copy(dir.path(), real_file_system());
    ASSERT_FALSE(refused.ok()) << stopped_at;
    EXPECT_EQ(refused.error().to_string(),
              "the update the journal " + journal.string() + " records is being made by wickctl process " +
                  std::to_string(writer.identity().pid) +
                  ", which is still running: this command stops, so that two commands never change the working "
                  "copy at once; run it again once that one has ended")
        << stopped_at;
    EXPECT_TRUE(std::filesystem::exists(journal)) << stopped_at;
    EXPECT_EQ(dir.exists("routes/d.toml"), stopped_at == "clean") << stopped_at;

    writer.end();
    auto settled = settle_working_copy(dir.path(), real_file_system());
    ASSERT_TRUE(settled.ok()) << stopped_at << ": " << settled.error().to_string();
    EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << stopped_at;
    EXPECT_EQ(dir.read("routes/d.toml"), "d2") << stopped_at;
  }
}

// A reader that finds an update to complete, and cannot take the writer's
// record to do so, stops saying what stops it and what to do, as a writer
// does in its place: an empty record or claim left by a kill, a record of
// a process it cannot look at, a record it cannot make.
TEST(WorkingCopyLockTest, AReaderThatMustCompleteAnUpdateSaysWhatStopsIt) {
  OtherProcess ended;
  ProcessIdentity elsewhere = ended.identity();
  ended.end();
  elsewhere.ns += 1;
  struct Row {
    std::string name;
    // The holder's record the working copy has, if any.
    std::optional<std::string> record;
    // Plays on the file system what stops the command.
    std::function<void(const ScratchDir&, FailingFileSystem&)> play = {};
  };
  const std::vector<Row> rows = {
      {"an empty record left by a kill", ""},
      {"an empty claim left by a kill",
       holder_text(ProcessIdentity{elsewhere.pid, elsewhere.boot, elsewhere.started, 0, ""}),
       [](const ScratchDir& dir, FailingFileSystem& fs) {
         // Another command killed as it made its claim on the record.
         fs.before_each_change([&dir](const FileSystemCall& call) {
           if (call.call == "open" && call.path.filename().string().starts_with(".holder.")) {
             dir.write(call.path.string(), "");
           }
         });
       }},
      {"a record of a process this command cannot look at", holder_text(elsewhere)},
      {"a read-only file system", std::nullopt,
       [](const ScratchDir&, FailingFileSystem& fs) {
         fs.fail({"", "open", kHolderRelative}, EROFS);
       }},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
    pull_half_way(dir, real_file_system());
    if (row.record) dir.write(kHolderRelative, *row.record);
    FailingFileSystem writer_fs(real_file_system(), dir.path());
    if (row.play) row.play(dir, writer_fs);
    Result<WorkingCopyLock> writer = lock_working_copy(dir.path(), LockKind::Exclusive, writer_fs, kWait);
    ASSERT_FALSE(writer.ok()) << row.name;
    const std::string writer_said = writer.error().to_string();
    EXPECT_NE(writer_said, kWorkingCopyBusy) << row.name << ": the writer says no more";

    FailingFileSystem reader_fs(real_file_system(), dir.path());
    if (row.play) row.play(dir, reader_fs);
    EXPECT_EQ(failure_of(open_working_copy(dir.path(), WorkingCopyAccess::Read, kNoNote, reader_fs, kWait)),
              writer_said)
        << row.name;
    EXPECT_TRUE(has_update_journal(dir.path(), real_file_system())) << row.name;
  }
}

// A journal found by a reader that must complete it and gone when it reads
// it was removed or set aside by the command that wrote it, whose update
// ended: the reader looks again, never taking its absence for a journal
// no command can complete. The writer stopped at each step of its update
// from its journal on, and completed between the reader's look and read.
TEST(WorkingCopyLockTest, AJournalGoneBetweenAReadersLookAndItsReadIsOfAnUpdateThatEnded) {
  std::vector<std::string> steps;
  {
    ScratchDir dir;
    ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
    FailingFileSystem recorder(real_file_system(), dir.path());
    ASSERT_TRUE(check_out_revision(dir.path(), 2, kAtR2, testing::notes_of_any_file_system_allowed(), recorder,
                                   std::nullopt, recorder.hook([&](std::string_view step) {
                                     steps.emplace_back(step);
                                     return StepAction::Go;
                                   }))
                    .ok());
  }
  const auto journal = std::find(steps.begin(), steps.end(), "journal");
  ASSERT_NE(journal, steps.end());
  for (auto step = journal + 1; step != steps.end(); ++step) {
    ScratchDir dir;
    ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
    ASSERT_FALSE(check_out_revision(dir.path(), 2, kAtR2, testing::notes_of_any_file_system_allowed(),
                                    real_file_system(), std::nullopt, testing::stopped_at_step(*step))
                     .ok())
        << *step;
    FailingFileSystem reader_fs(real_file_system(), dir.path());
    bool ended = false;
    reader_fs.before_each_look([&](const FileSystemCall& call) {
      if (ended || call.call != "open" || call.path.filename() != "journal.json") return;
      ended = true;
      // Its writer goes on and ends its update.
      auto settled = settle_working_copy(dir.path(), real_file_system());
      ASSERT_TRUE(settled.ok()) << *step << ": " << settled.error().to_string();
    });
    const SettledSink any = [](const std::filesystem::path&, const SettledUpdates&) {};
    auto reader = open_working_copy(dir.path(), WorkingCopyAccess::Read, any, reader_fs, kWait);
    ASSERT_TRUE(reader.ok()) << "stopped at " << *step << ": " << failure_of(reader);
    EXPECT_EQ(reader->wc.base.revision, 2) << *step;
    EXPECT_EQ(dir.read("routes/d.toml"), "d2") << *step;
    EXPECT_FALSE(dir.exists("routes/c.toml")) << *step;
    EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << *step;
  }
}

// A process in a PID namespace of its own with that namespace's /proc, as
// `unshare --pid --fork --mount-proc` makes one (a container's): it runs
// `job` there, tells the test the byte it gives, and waits until the test
// ends it. Not made where this process may not make namespaces.
class InOtherPidNamespace {
 public:
  explicit InOtherPidNamespace(const std::function<char()>& job) {
    int fds[2];
    if (::pipe(fds) != 0) return;
    const pid_t middle = ::fork();
    if (middle == 0) {
      ::close(fds[0]);
      pid_t init = -1;
      if (::unshare(CLONE_NEWPID | CLONE_NEWNS) == 0 &&
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
        init = ::fork();
        if (init == 0) {
          const char said =
              ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) == 0 ? job() : '?';
          (void)!::write(fds[1], &said, 1);
          for (;;) ::pause();
        }
      }
      (void)!::write(fds[1], &init, sizeof init);
      if (init > 0) ::waitpid(init, nullptr, 0);
      ::_exit(0);
    }
    ::close(fds[1]);
    middle_ = middle;
    if (middle > 0 && ::read(fds[0], &init_, sizeof init_) == sizeof init_ && init_ > 0) {
      (void)!::read(fds[0], &said_, 1);
    }
    ::close(fds[0]);
  }
  ~InOtherPidNamespace() { end(); }
  InOtherPidNamespace(const InOtherPidNamespace&) = delete;
  InOtherPidNamespace& operator=(const InOtherPidNamespace&) = delete;

  bool made() const { return init_ > 0; }
  char said() const { return said_; }

  // Kills the namespace's processes, as a container stopped.
  void end() {
    if (init_ > 0) ::kill(init_, SIGKILL);
    init_ = -1;
    if (middle_ > 0) ::waitpid(middle_, nullptr, 0);
    middle_ = -1;
  }

 private:
  pid_t middle_ = -1;
  pid_t init_ = -1;
  char said_ = 0;
};

// A command in a real PID namespace of its own and one outside it, each
// reaching the working copy its own way (a FUSE view that passes no lock
// on, and the directory beneath): the one that comes second never takes
// the other's record, running or killed, but waits, then names it; once
// the record is removed by hand the next command takes the working copy.
TEST(WorkingCopyLockTest, CommandsInTwoRealPidNamespacesNeverTakeOverEachOther) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kAtR1, testing::no_warning_expected(), real_file_system()).ok());
  PlayedFileSystem view(FileSystemKind::FuseView, dir / "layers");
  const std::string names = holder_file_path(dir.path()).string() + " names wickctl process ";

  {
    // There first; here second.
    InOtherPidNamespace there([&] {
      static std::optional<Result<WorkingCopyLock>> held;
      held.emplace(lock_working_copy(dir.path(), LockKind::Exclusive, real_file_system(), kWait));
      return held->ok() ? 'h' : 'x';
    });
    if (!there.made()) GTEST_SKIP() << "no PID namespace of its own: not root, or no right to make one";
    ASSERT_EQ(there.said(), 'h');
    const std::optional<ProcessIdentity> recorded = parse_holder(dir.read(kHolderRelative));
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(recorded->pid, 1);
    EXPECT_NE(recorded->ns, this_process().ns);
    const std::string out_of_sight = names + "1 of PID namespace " + std::to_string(recorded->ns);
    Result<WorkingCopyLock> here = lock_working_copy(dir.path(), LockKind::Exclusive, view, kWait);
    ASSERT_FALSE(here.ok());
    EXPECT_NE(here.error().to_string().find(out_of_sight), std::string::npos) << here.error().to_string();
    // Killed there: still no command here can tell it is gone.
    there.end();
    here = lock_working_copy(dir.path(), LockKind::Exclusive, view, kWait);
    ASSERT_FALSE(here.ok());
    EXPECT_NE(here.error().to_string().find(out_of_sight), std::string::npos) << here.error().to_string();
    std::filesystem::remove(holder_file_path(dir.path()));
    here = lock_working_copy(dir.path(), LockKind::Exclusive, view, kWait);
    ASSERT_TRUE(here.ok()) << here.error().to_string();
    EXPECT_EQ(dir.read(kHolderRelative), holder_text(this_process()));

    // Here first; there second.
    const std::string expected =
        names + std::to_string(this_process().pid) + " of PID namespace " + std::to_string(this_process().ns);
    InOtherPidNamespace second([&] {
      Result<WorkingCopyLock> lock = lock_working_copy(dir.path(), LockKind::Exclusive, real_file_system(), kWait);
      if (lock.ok()) return 't';
      return lock.error().to_string().find(expected) != std::string::npos ? 'w' : 'x';
    });
    ASSERT_TRUE(second.made());
    EXPECT_EQ(second.said(), 'w');
    EXPECT_EQ(dir.read(kHolderRelative), holder_text(this_process()));
  }
}

}  // namespace
}  // namespace wick
