/*
 * Runs the cache's file helpers against real directories, processes and locks, and judges them by
 * the entries left on disk and the text of errors. Leftovers are told from live temporaries by a
 * process id and a lock, so the removal test needs both an ended process and an open file holding
 * a flock. The later tests cover failed and successful writes and the making of the cache's
 * directories.
 */
#include "plugin/cache_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/peak_memory.h"
#include "plugin/testing/fixtures.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended and been reaped.
pid_t ended_pid() {
  const pid_t child = ::fork();
  // _exit leaves without running the test program's exit handlers in the child. The parent must
  // reap it: a zombie still answers kill(pid, 0), so its files would count as live.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(dir)) out.push_back(entry.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(CacheTemp, NamesCarryTheProcessAndACounter) {
  const std::string first = cache_temp_name();
  const std::string second = cache_temp_name();
  EXPECT_TRUE(std::regex_match(first, std::regex("tmp" + std::to_string(::getpid()) + "-[0-9]+"))) << first;
  EXPECT_NE(first, second);
  // A name needs digits on both sides of the dash: "tmp123-" and "tmp-4" lack one side, and in
  // "tmp1-2.cwasm" what follows the dash is not all digits. "tmp0-1" has the form, but 0 is
  // refused as a process id.
  struct Case {
    const char* name;
    std::optional<long> pid;
  } cases[] = {
      {"tmp123-4", 123},       {"tmp123-", std::nullopt}, {"tmp-4", std::nullopt},  {"tmpx-4", std::nullopt},
      {"tmp12", std::nullopt}, {"key", std::nullopt},     {"tmp0-1", std::nullopt}, {"tmp1-2.cwasm", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cache_temp_pid(c.name), c.pid) << c.name;
}

// The next writer removes the temporaries of writers that are gone, and
// only those: a live process, or a lock held on the file, keeps it.
TEST(CacheTemp, StaleTemporariesAreRemovedLiveOnesKept) {
  const fs::path dir = testing::fresh_temp_dir("temps");
  const std::string dead = std::to_string(ended_pid());
  const std::string stale = "tmp" + dead + "-0";
  const std::string locked = "tmp" + dead + "-1";
  const std::string live = "tmp" + std::to_string(::getpid()) + "-7";
  const std::string earlier = ".0123.wasm.k3x9q.tmp";
  for (const std::string& name : {stale, locked, live, earlier, std::string("key"), std::string("other.cwasm")}) {
    std::ofstream(dir / name) << "partial";
  }
  // A flock belongs to the open file description, so the removal's own open of the same file
  // conflicts with it although both are in this process.
  const int lock_fd = ::open((dir / locked).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock_fd, LOCK_EX), 0);
  // The ended process's unlocked file goes, and so does the older-style name, since the
  // directory's lock is free. This process's file stays on its id alone, without a lock.
  remove_stale_cache_temps(dir);
  std::vector<std::string> want = {"key", locked, live, "other.cwasm"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(names_in(dir), want);
  ::close(lock_fd);
  // Closing the descriptor released the lock, so the file now counts as left behind.
  remove_stale_cache_temps(dir);
  want.erase(std::find(want.begin(), want.end(), locked));
  EXPECT_EQ(names_in(dir), want);
}

// A write that fails (here the file size limit, as a full disk would)
// leaves no temporary, and its error names the file and the system's text
// once each.
TEST(CacheTemp, AFailedWriteLeavesNoTemporaryAndNamesItOnce) {
  const fs::path dir = testing::fresh_temp_dir("full");
  // Ignoring SIGXFSZ lets a write past the limit return EFBIG; by default the signal would end the
  // process.
  const PeakRun run = run_measuring_peak([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit small{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 65536 bytes against a limit of 4096: the first write is cut short at 4096 and the next one
    // fails, so the error comes when a partial temporary already exists.
    const std::vector<std::uint8_t> bytes(65536, 7);
    Status written = write_cache_file(dir / "module.cwasm", bytes, true);
    return written ? std::string("written") : written.error().to_string();
  });
  EXPECT_TRUE(std::regex_match(
      run.result, std::regex("module cache " + dir.string() + "/tmp[0-9]+-[0-9]+: File too large \\(os error 27\\)")))
      << run.result;
  EXPECT_TRUE(names_in(dir).empty());
}

TEST(CacheTemp, WritesReplaceTheTargetWhole) {
  const fs::path dir = testing::fresh_temp_dir("whole");
  std::ofstream(dir / "m.wasm") << "old";
  const std::vector<std::uint8_t> bytes = {'n', 'e', 'w'};
  // Both ways must end with the target alone; the durable one adds the syncs of file and
  // directory.
  for (bool durable : {false, true}) {
    ASSERT_TRUE(write_cache_file(dir / "m.wasm", bytes, durable).ok());
    std::ifstream in(dir / "m.wasm");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"m.wasm"});
  }
}

// The cache's own directories are made; whatever else stands where one
// belongs is put aside like a bad entry inside, never followed; a path
// above the cache that is no directory is the error it always was.
TEST(CacheDir, MadeAndRecovered) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root)> before;
  };
  const Case cases[] = {
      {"nothing yet", [](const fs::path&) {}},
      {"both there already", [](const fs::path& root) { fs::create_directories(root / "wasm/compiled"); }},
      {"a file where wasm belongs", [](const fs::path& root) { std::ofstream(root / "wasm") << "x"; }},
      {"a file where compiled belongs",
       [](const fs::path& root) {
         fs::create_directory(root / "wasm");
         std::ofstream(root / "wasm/compiled") << "x";
       }},
      {"a dangling link where wasm belongs", [](const fs::path& root) { fs::create_symlink("gone", root / "wasm"); }},
      {"a link to another directory where compiled belongs",
       [](const fs::path& root) {
         fs::create_directories(root / "elsewhere/kept");
         fs::create_directory(root / "wasm");
         fs::create_directory_symlink(root / "elsewhere", root / "wasm/compiled");
       }},
      {"a FIFO where wasm belongs",
       [](const fs::path& root) { ASSERT_EQ(::mkfifo((root / "wasm").c_str(), 0600), 0); }},
  };
  for (const Case& c : cases) {
    const fs::path root = fs::path(testing::fresh_temp_dir("cachedir")) / "cache";
    fs::create_directories(root);
    c.before(root);
    const Status made = ensure_cache_dir(root, fs::path("wasm") / "compiled");
    ASSERT_TRUE(made.ok()) << c.name << ": " << made.error().to_string();
    // is_directory follows links, so links are ruled out separately.
    EXPECT_FALSE(fs::is_symlink(root / "wasm")) << c.name;
    EXPECT_FALSE(fs::is_symlink(root / "wasm/compiled")) << c.name;
    EXPECT_TRUE(fs::is_directory(root / "wasm/compiled")) << c.name;
    // Only the link may go; the directory it pointed to must keep its content.
    if (fs::exists(root / "elsewhere")) EXPECT_TRUE(fs::is_directory(root / "elsewhere/kept")) << c.name;
  }

  const fs::path dir = testing::fresh_temp_dir("cachedir");
  std::ofstream(dir / "file") << "x";
  // The regular file stands above the root, where nothing is replaced: creating the root fails
  // with ENOTDIR, which is 20 on Linux.
  const Status above = ensure_cache_dir(dir / "file" / "cache", "wasm");
  ASSERT_FALSE(above.ok());
  EXPECT_EQ(above.error().to_string(),
            "module cache " + (dir / "file" / "cache").string() + ": Not a directory (os error 20)");
  EXPECT_TRUE(fs::is_regular_file(dir / "file"));
}

}  // namespace
}  // namespace wick
