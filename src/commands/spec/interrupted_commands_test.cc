// The working copy as one unit, end to end: pulls killed at their worst
// moments, two pulls at once, a reader beside a writer, a restore that
// fails half way. The real binary against the scripted HTTPS server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "commands/testing/revision_archive_reply.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/testing/killed_writer.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

// Two revisions that differ in every way a checkout can: changed, removed
// and added files, enough of them that a kill lands half way.
SpecTree revision_tree(int revision) {
  SpecTree tree;
  char name[64];
  for (int i = 0; i < 300; ++i) {
    std::snprintf(name, sizeof name, "layers/f%04d.toml", i);
    tree[name] = "r" + std::to_string(revision) + " " + name + "\n";
  }
  for (int i = 0; i < (revision == 1 ? 100 : 50); ++i) {
    std::snprintf(name, sizeof name, "routes/g%03d.toml", i);
    tree[name] = std::string("route ") + name + "\n";
  }
  if (revision != 1) {
    for (int i = 0; i < 50; ++i) {
      std::snprintf(name, sizeof name, "templates/r%d/t%03d.toml", revision, i);
      tree[name] = std::string("template ") + name + "\n";
    }
  }
  return tree;
}

std::string read_file(const std::filesystem::path& path) { return WickctlRunner::read_file(path); }

// The spec files below `dir` (dot-led names and `.glimmerwick` left out).
SpecTree spec_files(const std::filesystem::path& dir) {
  SpecTree tree;
  if (!std::filesystem::exists(dir)) return tree;
  for (auto it = std::filesystem::recursive_directory_iterator(dir);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".")) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file()) tree[it->path().lexically_relative(dir).generic_string()] = read_file(it->path());
  }
  return tree;
}

// Whatever a writer stages or leaves half done, anywhere below `dir`.
std::vector<std::string> strays(const std::filesystem::path& dir) {
  std::vector<std::string> found;
  if (!std::filesystem::exists(dir)) return found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".tmp") || name.starts_with(".stage-") || name.starts_with(".base-") || name == "journal.json") {
      found.push_back(entry.path().lexically_relative(dir).string());
    }
  }
  return found;
}

bool has_exited(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

bool any_dot_entry(const std::filesystem::path& dir) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().starts_with(".")) return true;
  }
  return false;
}

// Which revision the files are, so that a failure names it instead of
// printing hundreds of files.
std::string which(const SpecTree& files, const std::vector<const SpecTree*>& revisions) {
  for (std::size_t i = 0; i < revisions.size(); ++i) {
    if (files == *revisions[i]) return "r" + std::to_string(i + 1);
  }
  return files.empty() ? "no files" : "a mix of " + std::to_string(files.size()) + " files";
}

class InterruptedCommandsTest : public ::testing::Test {
 protected:
  TestServer server;
  WickctlRunner wickctl;
  std::filesystem::path wc = wickctl.dir() / "wc";
  const SpecTree r1 = revision_tree(1);
  const SpecTree r2 = revision_tree(2);
  const SpecTree r3 = revision_tree(3);

  InterruptedCommandsTest() {
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    std::filesystem::create_directories(wc);
    wickctl.set_working_directory(wc);
    server.on("GET", revision_archive_target(1), revision_archive_reply(r1));
    server.on("GET", revision_archive_target(2), revision_archive_reply(r2));
  }

  std::string revision_of(const SpecTree& files) const { return which(files, {&r1, &r2, &r3}); }

  void pull(int revision, const std::string& dir = ".") {
    const RunResult r = wickctl.run({"spec", "pull", dir, "--revision", std::to_string(revision)});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Runs the command and kills it (SIGKILL) as soon as `ready` holds; a
  // command that ends first is let be.
  void kill_when(const std::vector<std::string>& args, const std::function<bool()>& ready) {
    const StartedRun run = wickctl.start(args);
    while (!has_exited(run.pid) && !ready()) ::usleep(100);
    ::kill(run.pid, SIGKILL);
    wickctl.wait(run);
  }

  // What `status` shows must be one revision or the other, clean, with the
  // files to match and nothing left over; a second pull then goes through.
  void expect_old_or_new(const std::filesystem::path& dir, bool fresh, const std::string& round) {
    wickctl.set_working_directory(dir);
    const RunResult status = wickctl.run({"status"});
    const SpecTree files = spec_files(dir);
    if (status.status == 0 && status.out == "base r2\nno changes\n") {
      EXPECT_EQ(revision_of(files), "r2") << round;
      EXPECT_TRUE(status.err.empty() ||
                  status.err == "note: completed an interrupted pull of r2 in " + dir.string() + "\n")
          << round << ": " << status.err;
    } else if (fresh) {
      EXPECT_EQ(status.status, 1) << round;
      EXPECT_EQ(status.err, "error: not in a working copy (run `wickctl spec pull` first)\n") << round;
      EXPECT_TRUE(files.empty()) << round;
    } else {
      EXPECT_EQ(status.out, "base r1\nno changes\n") << round << ": " << status.err;
      EXPECT_EQ(revision_of(files), "r1") << round;
    }
    EXPECT_EQ(strays(dir), std::vector<std::string>{}) << round;
    const RunResult again = wickctl.run({"spec", "pull", "--revision", "2"});
    EXPECT_EQ(again.status, 0) << round << ": " << again.err;
    EXPECT_EQ(revision_of(spec_files(dir)), "r2") << round;
    wickctl.set_working_directory(wc);
  }
};

// Killed while the new revision is prepared (its first staged or temporary
// file has appeared) and while it is switched in (its first file is in
// place or the first old one gone).
TEST_F(InterruptedCommandsTest, APullKilledAnywhereLeavesTheOldOrTheNewRevision) {
  const std::filesystem::path first = wc / r2.begin()->first;
  const std::filesystem::path removed = wc / "routes/g075.toml";
  const std::map<std::string, std::function<bool()>> moments = {
      {"preparing", [&] { return any_dot_entry(wc / ".glimmerwick") || any_dot_entry(wc / "layers"); }},
      {"switching", [&] { return read_file(first) == r2.begin()->second || !std::filesystem::exists(removed); }},
  };
  for (const auto& [moment, ready] : moments) {
    for (int round = 0; round < 2; ++round) {
      pull(1);
      kill_when({"spec", "pull", "--revision", "2"}, ready);
      expect_old_or_new(wc, false, moment + " " + std::to_string(round));
    }
  }
}

TEST_F(InterruptedCommandsTest, APullIntoANewDirectoryKilledIsNotRefusedAfterwards) {
  const std::filesystem::path fresh = wc / "fresh";
  const std::filesystem::path first = fresh / r2.begin()->first;
  const std::map<std::string, std::function<bool()>> moments = {
      {"preparing", [&] { return any_dot_entry(fresh / ".glimmerwick") || any_dot_entry(fresh / "layers"); }},
      {"switching", [&] { return std::filesystem::exists(first); }},
  };
  for (const auto& [moment, ready] : moments) {
    std::filesystem::remove_all(fresh);
    kill_when({"spec", "pull", "fresh", "--revision", "2"}, ready);
    std::filesystem::create_directories(fresh);
    expect_old_or_new(fresh, true, moment);
  }
}

// The second of two pulls waits for the first, then gives up with a
// message; the working copy is wholly the winner's revision. The winner's
// download is held until the other has given up: the winner keeps the
// working copy's lock all that time, however slow the machine.
TEST_F(InterruptedCommandsTest, TwoPullsAtOnceOneWinsWhole) {
  pull(1);
  const auto hold = std::make_shared<ReplyHold>();
  for (const auto& [revision, tree] : {std::pair{2, &r2}, std::pair{3, &r3}}) {
    ScriptedReply held = revision_archive_reply(*tree);
    held.hold = hold;
    server.on("GET", revision_archive_target(revision), held);
  }
  const StartedRun to_r2 = wickctl.start({"spec", "pull", "--revision", "2"});
  const StartedRun to_r3 = wickctl.start({"spec", "pull", "--revision", "3"});
  const bool r2_won = hold->wait_for_request() == revision_archive_target(2);
  const RunResult loser = wickctl.wait(r2_won ? to_r3 : to_r2);
  hold->release();
  const RunResult winner = wickctl.wait(r2_won ? to_r2 : to_r3);
  EXPECT_EQ(winner.status, 0) << winner.err;
  EXPECT_EQ(loser.status, 1);
  EXPECT_EQ(loser.err, "error: another wickctl is changing this working copy\n");
  EXPECT_EQ(loser.out, "");
  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.out, r2_won ? "base r2\nno changes\n" : "base r3\nno changes\n");
  EXPECT_EQ(revision_of(spec_files(wc)), r2_won ? "r2" : "r3");
}

// A reader never sees a change half made: it waits for the writer, and
// gives up when the writer takes too long; once the writer is gone (as by
// a kill half way), it completes the change first and says so.
TEST_F(InterruptedCommandsTest, StatusSeesTheStateBeforeOrAfterAWriter) {
  pull(1);
  auto writer = open_working_copy(wc, WorkingCopyAccess::Write, {}, real_file_system());
  ASSERT_TRUE(writer.ok()) << writer.error().to_string();
  const auto stop = [](std::string_view step) {
    return step == "write layers/f0150.toml" ? StepAction::Stop : StepAction::Go;
  };
  ASSERT_FALSE(
      check_out_revision(wc, 2, r2, testing::no_warning_expected(), real_file_system(), std::nullopt, stop).ok());
  testing::as_if_its_writer_was_killed(wc);
  const RunResult waited = wickctl.run({"status"});
  EXPECT_EQ(waited.status, 1);
  EXPECT_EQ(waited.out, "");
  EXPECT_EQ(waited.err, "error: another wickctl is changing this working copy\n");

  writer->lock.release();
  const RunResult after = wickctl.run({"status"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.out, "base r2\nno changes\n");
  EXPECT_EQ(after.err, "note: completed an interrupted pull of r2 in " + wc.string() + "\n");
  EXPECT_EQ(revision_of(spec_files(wc)), "r2");
  EXPECT_EQ(strays(wc), std::vector<std::string>{});
}

TEST_F(InterruptedCommandsTest, ARestoreThatFailsHalfWayWritesNothing) {
  pull(1);
  const std::string a = "/api/v1/spec/revisions/2/files?path=layers%2Ff0000.toml";
  const std::string b = "/api/v1/spec/revisions/2/files?path=layers%2Ff0001.toml";
  server.on("GET", a, ScriptedReply{200, {{"content-type", "application/toml"}}, "restored\n"});
  server.on("GET", b, json_reply(500, R"({"title":"broken"})"));
  const RunResult r = wickctl.run({"restore", "--revision", "2", "layers/f0000.toml", "layers/f0001.toml"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "error: 500 broken\n");
  EXPECT_EQ(revision_of(spec_files(wc)), "r1");
}

}  // namespace
}  // namespace wick
