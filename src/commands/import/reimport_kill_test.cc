// A re-import killed at its worst moments, also one that removes files the
// input has no longer: once the next command has settled the working copy,
// the record of imports and the files agree, nothing is half written or
// half removed, so that the import, run again, replaces its own files.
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
#include "commands/testing/import_scene.h"
#include "core/sha256.h"
#include "core/testing/sanitizer_build.h"
#include "core/testing/temp_dir.h"
#include "workcopy/file_system.h"
#include "workcopy/import_record.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Enough layers that an import lasts while it is killed at each moment;
// under the sanitizers, which slow the program several times, a third of
// them lasts longer still.
const int kLayers = sanitizer_build() ? 50 : 150;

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

class ReimportKilled : public ::testing::Test, protected ImportScene {
 protected:
  // One layer per input; `round` tells the inputs of each round apart. The
  // first `count` inputs are there, the others not.
  void write_inputs(int round, int count = kLayers) {
    fs::create_directories(wickctl.dir() / "in");
    for (int i = 0; i < kLayers; ++i) {
      const fs::path input = wickctl.dir() / "in" / ("app" + std::to_string(i) + ".conf");
      if (i >= count) {
        fs::remove(input);
        continue;
      }
      write_test_file(input, "[[inputs.exec]]\ncommands = [\"/bin/check" + std::to_string(i) + "\"]\ntimeout = \"" +
                                 std::to_string(round + 1) + "s\"\n");
    }
  }

  // Every layer's file holds what the record says the import wrote, the
  // record names every layer there is, and every layer is of one round.
  // Gives the number of layers.
  std::size_t expect_record_agrees(const std::string& trace) {
    auto record = read_import_record(wc, real_file_system());
    EXPECT_TRUE(record.ok()) << trace << ": " << record.error().to_string();
    if (!record.ok()) return 0;
    std::set<std::string> recorded, present, timeouts;
    for (const auto& [path, entry] : *record) {
      recorded.insert(path);
      const std::string now = read_test_file(wc / path);
      EXPECT_EQ(sha256_hex(now), entry.digest) << trace << ": " << path;
      timeouts.insert(now.substr(now.find("timeout")));
    }
    for (const auto& entry : fs::recursive_directory_iterator(wc / "layers")) {
      if (!entry.is_directory()) present.insert(entry.path().lexically_relative(wc).generic_string());
    }
    EXPECT_EQ(present, recorded) << trace << ": files and record differ";
    EXPECT_EQ(timeouts.size(), 1u) << trace << ": the layers are a mix of rounds";
    EXPECT_EQ(read_test_file(wc / ".glimmerwick/base.json"), "{\"revision\": 1}\n") << trace;
    EXPECT_FALSE(fs::exists(wc / ".glimmerwick/base")) << trace;
    return recorded.size();
  }

  // Runs the import and kills it with `signal` as soon as `ready` holds;
  // one that ends first is let be; `later` microseconds after it holds.
  bool import_killed_when(const std::function<bool()>& ready, useconds_t later, int signal = SIGKILL) {
    const StartedRun run = wickctl.start({"import", "telegraf", "../in"});
    while (!run_ended(run.pid) && !ready()) ::usleep(50);
    if (later > 0) ::usleep(later);
    ::kill(run.pid, signal);
    return wickctl.wait(run).status == 128 + signal;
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
      EXPECT_EQ(expect_record_agrees(trace), static_cast<std::size_t>(kLayers)) << trace;
      // The import's own files, whichever round they are of, are replaced.
      const RunResult again = wickctl.run({"import", "telegraf", "../in"});
      EXPECT_EQ(again.status, 0) << trace << ": " << again.err;
      EXPECT_EQ(expect_record_agrees(trace + ", run again"), static_cast<std::size_t>(kLayers)) << trace;
    }
  }
  EXPECT_GT(killed, 0);
}

// Each round's input has half the files of the round before, or all of
// them again: the re-import removes half the layers, or writes them back.
// Killed, or interrupted as by Ctrl-C (status 130), the working copy is
// after the next command wholly as before or wholly as after.
TEST_F(ReimportKilled, ARemovingReimportIsWholeOrNotAtAll) {
  write_inputs(0);
  ASSERT_EQ(wickctl.run({"import", "telegraf", "../in"}).status, 0);
  const fs::path marker = wc / ".glimmerwick";
  const std::function<bool()> staging = [&] { return any_stage(marker); };
  const std::function<bool()> journaled = [&] { return fs::exists(marker / "journal.json"); };
  struct Moment {
    const std::function<bool()>* ready;
    useconds_t later;
    int signal;
  };
  const Moment moments[] = {{&staging, 0, SIGKILL},      {&journaled, 0, SIGKILL}, {&journaled, 500, SIGKILL},
                            {&journaled, 2000, SIGKILL}, {&staging, 0, SIGINT},    {&journaled, 0, SIGINT}};
  int round = 0;
  int killed = 0;
  int interrupted = 0;
  std::size_t before = kLayers;
  for (const Moment& moment : moments) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      const std::string trace = "round " + std::to_string(++round);
      const std::size_t now = round % 2 == 1 ? kLayers / 2 : kLayers;
      write_inputs(round, static_cast<int>(now));
      if (import_killed_when(*moment.ready, moment.later, moment.signal)) {
        ++(moment.signal == SIGINT ? interrupted : killed);
      }
      const RunResult status = wickctl.run({"status"});
      EXPECT_EQ(status.status, 0) << trace << ": " << status.err;
      const std::size_t layers = expect_record_agrees(trace);
      EXPECT_TRUE(layers == before || layers == now) << trace << ": " << layers << " layers";
      const RunResult again = wickctl.run({"import", "telegraf", "../in"});
      EXPECT_EQ(again.status, 0) << trace << ": " << again.err;
      EXPECT_EQ(expect_record_agrees(trace + ", run again"), now) << trace;
      before = now;
    }
  }
  EXPECT_GT(killed, 0);
  EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace wick
