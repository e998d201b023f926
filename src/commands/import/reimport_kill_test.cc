// A re-import killed at its worst moments: once the next command has
// settled the working copy, the record of imports and the files agree, so
// that the import, run again, replaces its own files.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "workcopy/import_record.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

constexpr int kLayers = 150;

bool run_ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool any_stage(const fs::path& marker) {
  std::error_code ec;
  for (fs::directory_iterator it(marker, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(".stage-")) return true;
  }
  return false;
}

class ReimportKilled : public ::testing::Test {
 protected:
  WickctlRunner wickctl;
  fs::path wc = wickctl.dir() / "wc";

  ReimportKilled() {
    fs::create_directories(wc / ".glimmerwick");
    write_test_file(wc / ".glimmerwick/base.json", "{\"revision\": 1}\n");
    wickctl.set_working_directory(wc);
  }

  // One layer per input; `round` tells the inputs of each round apart.
  void write_inputs(int round) {
    fs::create_directories(wickctl.dir() / "in");
    for (int i = 0; i < kLayers; ++i) {
      write_test_file(wickctl.dir() / "in" / ("app" + std::to_string(i) + ".conf"),
                      "[[inputs.exec]]\ncommands = [\"/bin/check" + std::to_string(i) + "\"]\ntimeout = \"" +
                          std::to_string(round + 1) + "s\"\n");
    }
  }

  // Every layer's file holds what the record says the import wrote, and
  // every layer is of one round.
  void expect_record_agrees(const std::string& trace) {
    auto record = read_import_record(wc);
    ASSERT_TRUE(record.ok()) << trace << ": " << record.error().to_string();
    EXPECT_EQ(record->size(), static_cast<std::size_t>(kLayers)) << trace;
    std::set<std::string> timeouts;
    for (const auto& [path, entry] : *record) {
      const std::string now = read_test_file(wc / path);
      EXPECT_EQ(sha256_hex(now), entry.digest) << trace << ": " << path;
      timeouts.insert(now.substr(now.find("timeout")));
    }
    EXPECT_EQ(timeouts.size(), 1u) << trace << ": the layers are a mix of rounds";
  }

  // Runs the import and kills it as soon as `ready` holds; one that ends
  // first is let be; `later` microseconds after it holds.
  bool import_killed_when(const std::function<bool()>& ready, useconds_t later) {
    const StartedRun run = wickctl.start({"import", "telegraf", "../in"});
    while (!run_ended(run.pid) && !ready()) ::usleep(50);
    if (later > 0) ::usleep(later);
    ::kill(run.pid, SIGKILL);
    return wickctl.wait(run).status == 128 + SIGKILL;
  }
};

TEST_F(ReimportKilled, TheRecordAndTheFilesAgreeAfterwards) {
  write_inputs(0);
  ASSERT_EQ(wickctl.run({"import", "telegraf", "../in"}).status, 0);
  const fs::path marker = wc / ".glimmerwick";
  const std::function<bool()> staging = [&] { return any_stage(marker); };
  const std::function<bool()> journaled = [&] { return fs::exists(marker / "journal.json"); };
  const std::pair<std::function<bool()>, useconds_t> moments[] = {
      {staging, 0}, {journaled, 0}, {journaled, 1000}, {journaled, 3000}};
  int round = 0;
  int killed = 0;
  for (const auto& [ready, later] : moments) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      const std::string trace = "round " + std::to_string(++round);
      write_inputs(round);
      if (import_killed_when(ready, later)) ++killed;
      const RunResult status = wickctl.run({"status"});
      EXPECT_EQ(status.status, 0) << trace << ": " << status.err;
      expect_record_agrees(trace);
      // The import's own files, whichever round they are of, are replaced.
      const RunResult again = wickctl.run({"import", "telegraf", "../in"});
      EXPECT_EQ(again.status, 0) << trace << ": " << again.err;
      expect_record_agrees(trace + ", run again");
    }
  }
  EXPECT_GT(killed, 0);
}

}  // namespace
}  // namespace wick
