// The operators' tour in README.md, run as written. Every ```console block
// is a terminal transcript: a "$ " line is a command, the lines under it are
// what the terminal shows (standard output and error as they come). The
// commands run in order, in one shell session with the built wickctl first
// on the PATH, starting in the home directory of a scratch user whose files
// come from testdata/tour/home/. The transcript's tenant is the scripted
// server: the commands that talk to it get the replies scripted for them
// below, and must send exactly those requests.
//
// The transcripts show the tenant as https://acme.glimmerwick.example and
// the home directory as /home/ann; the test puts in its own server and
// directory and takes them out of what it compares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "core/testing/temp_dir.h"
#include "workcopy/testing/archive_builder.h"
#include "core/testing/build_tree.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTourTenant = "https://acme.glimmerwick.example";
constexpr const char* kTourHome = "/home/ann";

const fs::path kTourData = fs::path(WICK_SOURCE_DIR) / "src/cli/testdata/tour";

struct TourStep {
  int line = 0;          // of the "$ " line in README.md
  std::string command;   // after the "$ "
  std::string shown;     // the lines under it, each with its newline
};

std::vector<TourStep> tour_steps(const std::string& readme) {
  std::vector<TourStep> steps;
  std::istringstream in(readme);
  std::string line;
  bool in_console = false;
  bool block_has_command = false;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!in_console) {
      in_console = line == "```console";
      block_has_command = false;
      continue;
    }
    if (line == "```") {
      in_console = false;
    } else if (line.starts_with("$ ")) {
      steps.push_back({number, line.substr(2), ""});
      block_has_command = true;
    } else if (!block_has_command) {
      ADD_FAILURE() << "README.md:" << number << ": a console block begins with a \"$ \" line";
    } else {
      steps.back().shown += line + "\n";
    }
  }
  return steps;
}

std::string tour_text_with(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A gzip-compressed tar archive of the revision's spec tree, as the server
// sends it.
std::string tour_archive(int revision) {
  const fs::path tree = kTourData / "revisions" / std::to_string(revision);
  std::vector<std::string> paths;
  for (const auto& entry : fs::recursive_directory_iterator(tree)) {
    if (entry.is_regular_file()) paths.push_back(fs::relative(entry.path(), tree).string());
  }
  std::sort(paths.begin(), paths.end());
  testing::TarBuilder tar;
  for (const std::string& path : paths) tar.file(path, read_test_file(tree / path));
  return testing::gzip(tar.finish());
}

struct TourReply {
  std::string method;
  std::string target;
  ScriptedReply reply;
};

TourReply tour_get(std::string target, std::string body) {
  return {"GET", std::move(target), json_reply(200, std::move(body))};
}
TourReply tour_post(std::string target, std::uint16_t status, std::string body) {
  return {"POST", std::move(target), json_reply(status, std::move(body))};
}

// The server's side of the tour, by command as the README writes it.
std::map<std::string, std::vector<TourReply>> tour_replies() {
  const std::string change_set = "/api/v1/change-sets/3c1e9a52-7d41-4f0b-9a6e-51d2c08e4b17";
  return {
      {"wickctl login --server https://acme.glimmerwick.example --name acme < ~/acme.token",
       {tour_get("/api/v1/me", R"({"display_name": "Ann Operator", "tenant": {"slug": "acme"}})")}},
      {"wickctl spec pull ops",
       {tour_get("/api/v1/spec/revisions/latest", R"({"revision": 42})"),
        {"GET", "/api/v1/spec/revisions/42/archive",
         {.status = 200, .headers = {{"content-type", "application/gzip"}}, .body = tour_archive(42)}}}},
      {"wickctl changeset submit -m \"Collect every 30 s on Linux hosts\"",
       {tour_post("/api/v1/change-sets", 201,
             R"({"id": "3c1e9a52-7d41-4f0b-9a6e-51d2c08e4b17", "number": 12, "state": "draft", "files_changed": 1})"),
        tour_post(change_set + "/validate", 202, R"({"id": "op-4417", "state": "succeeded"})"),
        tour_get(change_set, R"({"number": 12, "validation": {"ok": true}, "validated": true, "digest": "sha256:9f2c"})"),
        tour_post(change_set + "/submit", 200, R"({"number": 12, "state": "in_review", "approved": false})")}},
      {"wickctl changeset merge 12 --rollout",
       {tour_get("/api/v1/change-sets/12", R"({"number": 12, "state": "approved", "digest": "sha256:9f2c"})"),
        tour_post("/api/v1/change-sets/12/merge", 200,
             R"({"revision": 43, "rollouts": [{"number": 7, "agent_kind": "telegraf", "state": "running"}]})")}},
      {"wickctl rollout wait RO-7",
       {tour_get("/api/v1/rollouts/RO-7",
            R"({"number": 7, "state": "running", "current_stage": 1, "stages": [
                  {"name": "canary", "state": "done", "agents_applied": 4, "agents_total": 4},
                  {"name": "fleet", "state": "applying", "agents_applied": 37, "agents_total": 120}]})"),
        tour_get("/api/v1/rollouts/RO-7",
            R"({"number": 7, "agent_kind": "telegraf", "state": "completed", "from_revision": 42,
                "to_revision": 43, "change_sets": [12], "policy": "canary-first",
                "created_at": "2025-03-04T09:12:30Z", "created_by": "ann", "current_stage": 1, "stages": [
                  {"idx": 0, "name": "canary", "state": "done", "agents_applied": 4, "agents_total": 4,
                   "bake_time": "10m",
                   "guardrails": [{"name": "unhealthy_pct", "value": 0, "threshold": 2, "ok": true}]},
                  {"idx": 1, "name": "fleet", "state": "done", "agents_applied": 120, "agents_total": 120,
                   "bake_time": "0s", "guardrails": []}]})")}},
      {"wickctl rebase",
       {tour_get("/api/v1/spec/revisions/latest", R"({"revision": 43})"),
        tour_get(change_set, R"({"id": "3c1e9a52-7d41-4f0b-9a6e-51d2c08e4b17", "number": 12, "state": "merged"})"),
        {"GET", "/api/v1/spec/revisions/43/archive",
         {.status = 200, .headers = {{"content-type", "application/gzip"}}, .body = tour_archive(43)}}}},
      {"wickctl agent enroll telegraf --token wke_Vd8sQ1nT6yWm",
       {tour_post("/agent/v1/telegraf/enroll", 200,
             R"({"token": "wat_b72Xk9fQe4LmZ0sd", "instance_id": "a9d4c3e2-5b1f-4e0a-8c7d-2f6e1b3a9c80"})")}},
      {"wickctl rollout wait RO-8; echo \"exit status $?\"",
       {tour_get("/api/v1/rollouts/RO-8",
            R"({"number": 8, "agent_kind": "vector", "state": "halted", "halt_reason": "guardrail unhealthy_pct",
                "from_revision": 43, "to_revision": 44, "change_sets": [13], "policy": "canary-first",
                "created_at": "2025-03-04T10:02:11Z", "created_by": "ann", "current_stage": 0, "stages": [
                  {"idx": 0, "name": "canary", "state": "halted", "agents_applied": 3, "agents_total": 4,
                   "bake_time": "10m",
                   "guardrails": [{"name": "unhealthy_pct", "value": 25, "threshold": 2, "ok": false}]},
                  {"idx": 1, "name": "fleet", "state": "pending", "agents_applied": 0, "agents_total": 96,
                   "bake_time": "0s", "guardrails": []}]})")}},
  };
}

// One shell session: each command runs in a new shell that starts where
// the one before ended, so `cd` carries over.
class TourShell {
 public:
  explicit TourShell(const std::string& server_url) : server_url_(server_url) {
    fs::copy(kTourData / "home", home(), fs::copy_options::recursive);
    fs::create_directories(home() / "mibs");
    for (const char* mib : {"UCD-SNMP-MIB.txt", "UCD-DISKIO-MIB.txt"}) {
      fs::copy_file(fs::path(WICK_SOURCE_DIR) / "src/mib/testdata/mibs" / mib, home() / "mibs" / mib);
    }
    fs::create_directories(shell_.dir() / "bin");
    fs::create_symlink(wickctl_program(), shell_.dir() / "bin/wickctl");
    const char* path = std::getenv("PATH");
    shell_.set_env("PATH", (shell_.dir() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin"));
    // The configuration in its usual place under HOME.
    shell_.set_env("WICKCTL_CONFIG", std::nullopt);
    shell_.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    shell_.set_program("/bin/sh");
    cwd_ = home();
  }

  fs::path home() const { return shell_.dir() / "home"; }

  // What the terminal shows, with the server and home directory as the
  // transcripts write them.
  std::string run(const std::string& command) {
    const fs::path pwd_file = shell_.dir() / "pwd";
    shell_.set_working_directory(cwd_);
    const RunResult result = shell_.run(
        {"-c", "exec 2>&1\n" + tour_text_with(command, kTourTenant, server_url_) + "\nstatus=$?\npwd > '" +
                   pwd_file.string() + "'\nexit $status\n"});
    std::string pwd = read_test_file(pwd_file);
    if (pwd.ends_with('\n')) pwd.pop_back();
    if (!pwd.empty()) cwd_ = pwd;
    return tour_text_with(tour_text_with(result.out + result.err, server_url_, kTourTenant), home().string(), kTourHome);
  }

 private:
  std::string server_url_;
  WickctlRunner shell_;
  fs::path cwd_;
};

std::vector<std::string> tour_requests_since(const TestServer& server, std::size_t first) {
  std::vector<std::string> sent;
  const auto requests = server.requests();
  for (std::size_t i = first; i < requests.size(); ++i) sent.push_back(requests[i].method + " " + requests[i].target);
  return sent;
}

TEST(ReadmeTour, EveryTranscriptIsWhatTheProgramShows) {
  const std::vector<TourStep> steps = tour_steps(read_test_file(fs::path(WICK_SOURCE_DIR) / "README.md"));
  ASSERT_FALSE(steps.empty()) << "no ```console blocks in README.md";

  TestServer server;
  TourShell shell(server.url());
  std::map<std::string, std::vector<TourReply>> replies = tour_replies();
  for (const TourStep& step : steps) {
    std::vector<std::string> expected_requests;
    std::map<std::pair<std::string, std::string>, std::vector<ScriptedReply>> script;
    if (auto found = replies.find(step.command); found != replies.end()) {
      for (const TourReply& r : found->second) {
        expected_requests.push_back(r.method + " " + r.target);
        script[{r.method, r.target}].push_back(r.reply);
      }
      replies.erase(found);
    }
    for (auto& [request, scripted] : script) server.on(request.first, request.second, scripted);

    const std::size_t before = server.requests().size();
    EXPECT_EQ(shell.run(step.command), step.shown) << "README.md:" << step.line << ": $ " << step.command;
    EXPECT_EQ(tour_requests_since(server, before), expected_requests)
        << "README.md:" << step.line << ": $ " << step.command;
  }
  for (const auto& [command, unused] : replies) {
    ADD_FAILURE() << "replies scripted for a command the README does not run: " << command;
  }
}

}  // namespace
}  // namespace wick
