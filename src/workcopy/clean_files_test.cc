#include "workcopy/clean_files.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/diff_overlay.h"
#include "workcopy/file_access.h"
#include "workcopy/file_system.h"
#include "workcopy/overlay.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/next_second.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_lock.h"

namespace wick {
namespace {

using testing::ScratchDir;
using testing::wait_for_next_second;

constexpr std::int64_t kTestSecond = 1'000'000'000;
const char* const kTreeNames[] = {"a", "b", "c"};

// A working copy of three files equal to their base copies (not spec files,
// so any other byte is a change).
struct Tree {
  ScratchDir dir;
  WorkingCopy wc;

  Tree() {
    dir.write(".glimmerwick/base.json", "{\"revision\": 1}\n");
    for (const char* name : kTreeNames) {
      dir.write(std::string(".glimmerwick/base/layers/") + name + ".toml", std::string("x = \"") + name + "\"\n");
      dir.write(std::string("layers/") + name + ".toml", std::string("x = \"") + name + "\"\n");
    }
    wc = WorkingCopy{dir.path(), BaseInfo{1, std::nullopt}};
  }

  // The changed paths, as a command holding `lock` sees them.
  std::set<std::string> changes(WorkingCopyLock* lock = nullptr) const {
    std::set<std::string> paths;
    auto overlay = working_copy_changes(wc, real_file_system(), lock);
    EXPECT_TRUE(overlay.ok());
    if (overlay.ok()) {
      for (const auto& [path, content] : *overlay) paths.insert(path);
    }
    return paths;
  }

  // A walk under the exclusive lock, which refreshes the record.
  std::set<std::string> refresh() const {
    auto lock = lock_working_copy(dir.path(), LockKind::Exclusive, real_file_system(), std::chrono::milliseconds(0));
    EXPECT_TRUE(lock.ok());
    return changes(&*lock);
  }

  std::set<std::string> recorded() const {
    std::set<std::string> paths;
    auto text = read_regular_file(dir / kCleanFilesRelative, real_file_system());
    if (!text.ok()) return {"<no record>"};
    auto record = parse_clean_file_record(*text);
    if (!record) return {"<damaged>"};
    for (const CleanFileEntry& entry : record->entries) paths.insert(entry.path);
    return paths;
  }

  struct stat stat_of(const std::string& relative) const {
    struct stat st {};
    ::stat((dir / relative).c_str(), &st);
    return st;
  }
};

void set_times(const std::filesystem::path& path, const struct stat& old) {
  const struct timespec times[2] = {old.st_atim, old.st_mtim};
  ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

std::uint64_t device_of(const std::filesystem::path& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return static_cast<std::uint64_t>(st.st_dev);
}

// The spec files opened below the working copy's layers and their base
// copies while `run` runs.
std::set<std::string> files_opened(const Tree& tree, const std::function<void()>& run) {
  const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd < 0) return {"<no inotify>"};
  std::map<int, std::string> names;
  for (const char* where : {"layers", ".glimmerwick/base/layers"}) {
    names[::inotify_add_watch(fd, (tree.dir / where).c_str(), IN_OPEN)] = where;
  }
  run();
  std::set<std::string> opened;
  alignas(inotify_event) char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len) opened.insert(names[event->wd] + "/" + event->name);
      at += sizeof(inotify_event) + event->len;
    }
  }
  ::close(fd);
  return opened;
}

TEST(CleanFilesTest, ARefreshedRecordSparesTheReadsOfUnchangedPairs) {
  Tree tree;
  wait_for_next_second();
  EXPECT_EQ(tree.refresh(), std::set<std::string>{});
  EXPECT_EQ(tree.recorded(), (std::set<std::string>{"layers/a.toml", "layers/b.toml", "layers/c.toml"}));
  EXPECT_EQ(files_opened(tree, [&] { EXPECT_EQ(tree.changes(), std::set<std::string>{}); }), std::set<std::string>{});

  tree.dir.write("layers/b.toml", "x = \"B\"\n");
  EXPECT_EQ(files_opened(tree, [&] { EXPECT_EQ(tree.changes(), std::set<std::string>{"layers/b.toml"}); }),
            (std::set<std::string>{"layers/b.toml", ".glimmerwick/base/layers/b.toml"}));
}

// The write and the walk after it share a second unless the machine was
// too slow for it: such a round shows nothing of the rule and is made
// again, as often as it takes.
TEST(CleanFilesTest, AFileWrittenInTheSecondOfTheRecordIsLeftOutOfIt) {
  for (;;) {
    Tree tree;
    wait_for_next_second();
    tree.dir.write("layers/c.toml", "x = \"c\"\n");
    EXPECT_EQ(tree.refresh(), std::set<std::string>{});
    const auto record = parse_clean_file_record(tree.dir.read(kCleanFilesRelative));
    ASSERT_TRUE(record);
    if (record->time_ns / kTestSecond != tree.stat_of("layers/c.toml").st_ctim.tv_sec) continue;
    EXPECT_EQ(tree.recorded(), (std::set<std::string>{"layers/a.toml", "layers/b.toml"}));
    break;
  }
}

// Each change comes in the second of the record and keeps the file's size;
// the stamps the record keeps must still tell it.
TEST(CleanFilesTest, ChangesThatKeepTheSizeOrTheTimeAreSeen) {
  struct Case {
    const char* name;
    std::function<void(const Tree&)> change;
  };
  const Case cases[] = {
      {"rewritten at once", [](const Tree& t) { t.dir.write("layers/a.toml", "x = \"A\"\n"); }},
      {"times set back (touch -d)",
       [](const Tree& t) {
         const struct stat old = t.stat_of("layers/a.toml");
         t.dir.write("layers/a.toml", "x = \"A\"\n");
         set_times(t.dir / "layers/a.toml", old);
       }},
      {"another file with the old times renamed over it",
       [](const Tree& t) {
         const struct stat old = t.stat_of("layers/a.toml");
         t.dir.write("layers/new", "x = \"A\"\n");
         set_times(t.dir / "layers/new", old);
         std::filesystem::rename(t.dir / "layers/new", t.dir / "layers/a.toml");
       }},
      {"its base copy changed, times set back",
       [](const Tree& t) {
         const struct stat old = t.stat_of(".glimmerwick/base/layers/a.toml");
         t.dir.write(".glimmerwick/base/layers/a.toml", "x = \"A\"\n");
         set_times(t.dir / ".glimmerwick/base/layers/a.toml", old);
       }},
  };
  std::vector<std::unique_ptr<Tree>> trees;
  for (std::size_t i = 0; i < std::size(cases); ++i) trees.push_back(std::make_unique<Tree>());
  wait_for_next_second();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Tree& tree = *trees[i];
    EXPECT_EQ(tree.refresh(), std::set<std::string>{}) << cases[i].name;
    ASSERT_EQ(tree.recorded().count("layers/a.toml"), 1u) << cases[i].name;
    cases[i].change(tree);
    EXPECT_EQ(tree.changes(), std::set<std::string>{"layers/a.toml"}) << cases[i].name;
    // Its stale entry may stay; it never matches again.
    EXPECT_EQ(tree.refresh(), std::set<std::string>{"layers/a.toml"}) << cases[i].name;
    EXPECT_EQ(tree.changes(), std::set<std::string>{"layers/a.toml"}) << cases[i].name;
  }
}

// A record that claims the changed file is unchanged hides it only when
// whole: any damage and the file is read.
TEST(CleanFilesTest, ADamagedRecordIsIgnored) {
  Tree tree;
  tree.dir.write("layers/a.toml", "x = \"A\"\n");
  wait_for_next_second();
  CleanFileRecord claim;
  claim.time_ns = file_clock_now_ns();
  claim.device = device_of(tree.dir / ".glimmerwick");
  claim.entries.push_back({"layers/a.toml", file_stamp_of(tree.stat_of("layers/a.toml")),
                           file_stamp_of(tree.stat_of(".glimmerwick/base/layers/a.toml"))});
  const std::string whole = clean_file_record_text(claim);
  CleanFileRecord elsewhere = claim;
  elsewhere.device += 1;
  for (CleanFileEntry& entry : elsewhere.entries) entry.working.device = entry.base.device = elsewhere.device;
  std::string digit = whole;
  digit[digit.size() - 2] = digit[digit.size() - 2] == '0' ? '1' : '0';
  const std::pair<const char*, std::string> damaged[] = {
      {"a digit of its sum changed", digit},
      {"cut short", whole.substr(0, whole.size() - 5)},
      {"another version", "wickctl clean files 9" + whole.substr(whole.find('\n'))},
      {"not a record",
       "\x7f"
       "ELF\x02\x01"},
      {"probed on another file system", clean_file_record_text(elsewhere)},
  };
  tree.dir.write(kCleanFilesRelative, whole);
  EXPECT_EQ(tree.changes(), std::set<std::string>{}) << "the whole record";
  for (const auto& [name, text] : damaged) {
    tree.dir.write(kCleanFilesRelative, text);
    EXPECT_EQ(tree.changes(), std::set<std::string>{"layers/a.toml"}) << name;
  }
}

TEST(CleanFilesTest, ABusyLockLeavesTheRecordAloneWithoutWaiting) {
  Tree tree;
  wait_for_next_second();
  auto other = lock_working_copy(tree.dir.path(), LockKind::Shared, real_file_system(), std::chrono::milliseconds(0));
  auto mine = lock_working_copy(tree.dir.path(), LockKind::Shared, real_file_system(), std::chrono::milliseconds(0));
  ASSERT_TRUE(other.ok() && mine.ok());
  // The other lock is held throughout: a walk that waited for it without
  // end would run into the test's time limit.
  EXPECT_EQ(tree.changes(&*mine), std::set<std::string>{});
  EXPECT_EQ(tree.recorded(), std::set<std::string>{"<no record>"});
}

TEST(CleanFilesTest, AFilteredWalkKeepsWhatTheRecordHoldsOfOtherFiles) {
  Tree tree;
  wait_for_next_second();
  tree.refresh();
  tree.dir.write("layers/c.toml", "x = \"c\"\n");
  wait_for_next_second();
  auto lock = lock_working_copy(tree.dir.path(), LockKind::Exclusive, real_file_system(), std::chrono::milliseconds(0));
  ASSERT_TRUE(lock.ok());
  EXPECT_TRUE(for_each_diff_entry(
                  tree.wc, {"layers/c.toml"}, [](const DiffEntry&) -> Status { return {}; }, real_file_system(), &*lock)
                  .ok());
  EXPECT_EQ(tree.recorded(), (std::set<std::string>{"layers/a.toml", "layers/b.toml", "layers/c.toml"}));
  EXPECT_EQ(files_opened(tree, [&] { tree.changes(); }), std::set<std::string>{});
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

// Whatever order the paths are asked in, each answer is that of its own
// entry: the record is read on from the last path, and back from its start
// when a path comes before it.
TEST(CleanFilesTest, LookupsInAnyOrderFindTheirOwnEntry) {
  ScratchDir dir;
  std::filesystem::create_directories(dir / ".glimmerwick");
  const std::uint64_t device = device_of(dir / ".glimmerwick");
  const FileStamp old_stamp{10, 5 * kTestSecond, 6 * kTestSecond, 77, device};
  CleanFileRecord record;
  record.time_ns = 100 * kTestSecond;
  record.device = device;
  for (const char* path : {"a/1.toml", "a/2.toml", "b/1.toml", "c/1.toml"}) {
    record.entries.push_back(
        {path, old_stamp, FileStamp{old_stamp.size, old_stamp.mtime_ns, old_stamp.ctime_ns, 78, device}});
  }
  dir.write(kCleanFilesRelative, clean_file_record_text(record));
  struct Ask {
    const char* path;
    std::uint64_t base_inode;
    bool clean;
  };
  const Ask asks[] = {
      {"b/1.toml", 78, true}, {"a/1.toml", 78, true},  {"a/0.toml", 78, false},
      {"c/1.toml", 78, true}, {"c/2.toml", 78, false}, {"a/2.toml", 79, false},
      {"a/2.toml", 78, true}, {"0.toml", 78, false},   {"b/1.toml", 78, true},
  };
  CleanFiles files = CleanFiles::load(dir.path(), real_file_system());
  for (const Ask& ask : asks) {
    const FileStamp base{old_stamp.size, old_stamp.mtime_ns, old_stamp.ctime_ns, ask.base_inode, device};
    EXPECT_EQ(files.known_clean(ask.path, old_stamp, base), ask.clean) << ask.path << " " << ask.base_inode;
  }
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

constexpr const char* kPath = "layers/a.toml";

// A scratch working copy's `.glimmerwick` and records planted in it: each
// rule of the record is shown on stamps made up for it.
struct PlantedRecords {
  ScratchDir dir;
  std::uint64_t device = 0;

  PlantedRecords() {
    std::filesystem::create_directories(dir / ".glimmerwick");
    device = device_of(dir / ".glimmerwick");
  }

  // A stamp of a file on the record's file system, its times in seconds.
  FileStamp stamp(double mtime_s, double ctime_s, std::uint64_t inode) const {
    return FileStamp{10, static_cast<std::int64_t>(mtime_s * kTestSecond),
                     static_cast<std::int64_t>(ctime_s * kTestSecond), inode, device};
  }

  // Plants a record taken at `time_s` whose file was written at 100.5 s.
  void plant(double time_s, const std::vector<CleanFileEntry>& entries) const {
    const CleanFileRecord record{static_cast<std::int64_t>(time_s * kTestSecond), device, true, entries};
    dir.write(kCleanFilesRelative, clean_file_record_text(record));
    const struct timespec times[2] = {{0, UTIME_OMIT}, {100, 500'000'000}};
    ::utimensat(AT_FDCWD, (dir / kCleanFilesRelative).c_str(), times, 0);
  }
};

// Each rule of a lookup, with a record taken at 100 s: the pair's stamps,
// both files', are the very ones it holds, on its file system, and both
// files were written in a second before the record, its own or, when it
// claims a later one, its file's.
TEST(CleanFilesTest, EachRuleOfALookup) {
  const PlantedRecords p;
  const FileStamp w = p.stamp(50, 51, 7);
  const FileStamp b = p.stamp(52, 53, 8);
  const FileStamp w_late = p.stamp(100.2, 100.3, 7);
  const FileStamp b_late = p.stamp(100.2, 100.3, 8);
  const FileStamp w_between = p.stamp(500, 500, 7);
  FileStamp elsewhere = w;
  elsewhere.device += 1;
  struct Case {
    const char* name;
    double record_time_s;
    CleanFileEntry entry;
    FileStamp asked_working, asked_base;
    bool clean;
  };
  const Case cases[] = {
      {"the stamps it holds", 100, {kPath, w, b}, w, b, true},
      {"the working file rewritten, its size kept", 100, {kPath, w, b}, p.stamp(60, 61, 7), b, false},
      {"the working file's time set back", 100, {kPath, w, b}, p.stamp(50, 60, 7), b, false},
      {"the working file replaced by another", 100, {kPath, w, b}, p.stamp(50, 51, 9), b, false},
      {"the base copy changed", 100, {kPath, w, b}, w, p.stamp(52, 60, 8), false},
      {"the working file on another file system", 100, {kPath, w, b}, elsewhere, b, false},
      {"the base copy written in the record's second", 100, {kPath, w, b_late}, w, b_late, false},
      {"the working file written in the record's second", 100, {kPath, w_late, b}, w_late, b, false},
      {"a record claiming a time after its file was written", 1000, {kPath, w_between, b}, w_between, b, false},
  };
  for (const Case& c : cases) {
    p.plant(c.record_time_s, {c.entry});
    CleanFiles files = CleanFiles::load(p.dir.path(), real_file_system(), 2000 * kTestSecond);
    EXPECT_EQ(files.known_clean(kPath, c.asked_working, c.asked_base), c.clean) << c.name;
  }
}

// What a refresh keeps, with a record taken at 100 s and a walk at 200 s:
// the pairs found unchanged before the walk's second, on the record's file
// system, and the old entries still trusted that the walk did not look at.
TEST(CleanFilesTest, WhatARefreshKeeps) {
  const PlantedRecords p;
  const FileStamp w = p.stamp(50, 51, 7);
  const FileStamp b = p.stamp(52, 53, 8);
  FileStamp elsewhere = w;
  elsewhere.device += 1;
  const CleanFileEntry other{"layers/b.toml", p.stamp(60, 61, 17), p.stamp(62, 63, 18)};
  const CleanFileEntry untrusted{"layers/b.toml", p.stamp(60, 61, 17), p.stamp(100.1, 100.2, 18)};
  struct Finding {
    FileStamp working, base;
    bool clean;
  };
  struct Case {
    const char* name;
    std::vector<CleanFileEntry> old;
    Finding finding;  // of kPath
    std::set<std::string> kept;
    bool gained;
  };
  const Case cases[] = {
      {"a pair found unchanged", {}, {w, b, true}, {kPath}, true},
      {"a pair found changed", {}, {w, b, false}, {}, false},
      {"a pair found changed that the record held", {{kPath, w, b}}, {w, b, false}, {}, false},
      {"a pair written in the walk's second", {}, {p.stamp(200.1, 200.1, 7), b, true}, {}, false},
      {"a pair on another file system", {}, {elsewhere, b, true}, {}, false},
      {"an old entry still trusted", {other}, {w, b, true}, {kPath, "layers/b.toml"}, true},
      {"an old entry no longer trusted", {untrusted}, {w, b, true}, {kPath}, true},
  };
  for (const Case& c : cases) {
    p.plant(100, c.old);
    CleanFiles files = CleanFiles::load(p.dir.path(), real_file_system(), 200 * kTestSecond);
    files.found(kPath, c.finding.working, c.finding.base, c.finding.clean);
    std::set<std::string> kept;
    for (const CleanFileEntry& entry : files.updated().entries) kept.insert(entry.path);
    EXPECT_EQ(kept, c.kept) << c.name;
    EXPECT_EQ(files.gained(), c.gained) << c.name;
  }
}

int stat_as_sshfs(int fd, struct stat* st) {
  const int result = ::fstat(fd, st);
  st->st_ctim = st->st_mtim;
  return result;
}

// Where the change time follows the modification time, the record says so
// and holds nothing: every pair is read, and no walk writes it again.
TEST(CleanFilesTest, WhereTheChangeTimeTellsNoChangeEveryPairIsRead) {
  Tree tree;
  wait_for_next_second();
  {
    auto lock =
        lock_working_copy(tree.dir.path(), LockKind::Exclusive, real_file_system(), std::chrono::milliseconds(0));
    ASSERT_TRUE(lock.ok());
    CleanFiles files = CleanFiles::load(tree.dir.path(), real_file_system());
    for (const char* name : kTreeNames) {
      const std::string path = std::string("layers/") + name + ".toml";
      files.found(path, file_stamp_of(tree.stat_of(path)), file_stamp_of(tree.stat_of(".glimmerwick/base/" + path)),
                  true);
    }
    ASSERT_TRUE(files.gained());
    refresh_clean_files(tree.dir.path(), *lock, files, real_file_system(), ChangeTimeCalls{.stat = stat_as_sshfs});
  }
  const std::string text = tree.dir.read(kCleanFilesRelative);
  const std::optional<CleanFileRecord> record = parse_clean_file_record(text);
  ASSERT_TRUE(record);
  EXPECT_FALSE(record->trusted);
  EXPECT_EQ(record->entries, std::vector<CleanFileEntry>{});

  std::set<std::string> every_file;
  for (const char* name : kTreeNames) {
    every_file.insert(std::string("layers/") + name + ".toml");
    every_file.insert(std::string(".glimmerwick/base/layers/") + name + ".toml");
  }
  EXPECT_EQ(files_opened(tree, [&] { EXPECT_EQ(tree.refresh(), std::set<std::string>{}); }), every_file);
  EXPECT_EQ(tree.dir.read(kCleanFilesRelative), text);
}

// The record is a cache: whatever lies at its place and is not a record of
// its own is none, is never followed, and the next refresh replaces it.
TEST(CleanFilesTest, WhateverLiesAtTheRecordsPlaceIsReplaced) {
  struct Case {
    const char* name;
    std::function<void(const Tree&)> plant;
  };
  const Case cases[] = {
      {"a directory", [](const Tree& t) { t.dir.write(std::string(kCleanFilesRelative) + "/inside", "x"); }},
      {"a link to a record that holds the changed file",
       [](const Tree& t) {
         CleanFileRecord claim;
         claim.time_ns = file_clock_now_ns();
         claim.device = device_of(t.dir / ".glimmerwick");
         claim.entries.push_back({"layers/a.toml", file_stamp_of(t.stat_of("layers/a.toml")),
                                  file_stamp_of(t.stat_of(".glimmerwick/base/layers/a.toml"))});
         t.dir.write("elsewhere/record", clean_file_record_text(claim));
         std::filesystem::create_symlink(t.dir / "elsewhere/record", t.dir / kCleanFilesRelative);
       }},
      {"a FIFO", [](const Tree& t) { ::mkfifo((t.dir / kCleanFilesRelative).c_str(), 0600); }},
  };
  std::vector<std::unique_ptr<Tree>> trees;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    trees.push_back(std::make_unique<Tree>());
    trees.back()->dir.write("layers/a.toml", "x = \"A\"\n");
  }
  wait_for_next_second();
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Tree& tree = *trees[i];
    cases[i].plant(tree);
    const std::string elsewhere = tree.dir.read("elsewhere/record");
    EXPECT_EQ(tree.refresh(), std::set<std::string>{"layers/a.toml"}) << cases[i].name;
    EXPECT_FALSE(needs_settling(tree.dir.path(), real_file_system())) << cases[i].name;
    struct stat st {};
    ASSERT_EQ(::lstat((tree.dir / kCleanFilesRelative).c_str(), &st), 0) << cases[i].name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << cases[i].name;
    EXPECT_EQ(tree.recorded(), (std::set<std::string>{"layers/b.toml", "layers/c.toml"})) << cases[i].name;
    EXPECT_EQ(tree.dir.read("elsewhere/record"), elsewhere) << cases[i].name;
    EXPECT_EQ(tree.changes(), std::set<std::string>{"layers/a.toml"}) << cases[i].name;
  }
}

}  // namespace
}  // namespace wick
