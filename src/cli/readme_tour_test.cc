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
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "core/json.h"
#include "core/testing/build_tree.h"
#include "core/testing/temp_dir.h"
#include "workcopy/testing/archive_builder.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTourTenant = "https://acme.glimmerwick.example";
constexpr const char* kTourHome = "/home/ann";

const fs::path kTourData = fs::path(WICK_SOURCE_DIR) / "src/cli/testdata/tour";

struct TourStep {
  int line = 0;         // of the "$ " line in README.md
  std::string command;  // after the "$ "
  std::string shown;    // the lines under it, each with its newline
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
        {"GET",
         "/api/v1/spec/revisions/42/archive",
         {.status = 200, .headers = {{"content-type", "application/gzip"}}, .body = tour_archive(42)}}}},
      {"wickctl changeset submit -m \"Collect every 30 s on Linux hosts\"",
       {tour_post(
            "/api/v1/change-sets", 201,
            R"({"id": "3c1e9a52-7d41-4f0b-9a6e-51d2c08e4b17", "number": 12, "state": "draft", "files_changed": 1})"),
        tour_post(change_set + "/validate", 202, R"({"id": "op-4417", "state": "succeeded"})"),
        tour_get(change_set,
                 R"({"number": 12, "validation": {"ok": true}, "validated": true, "digest": "sha256:9f2c"})"),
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
        {"GET",
         "/api/v1/spec/revisions/43/archive",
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
    const RunResult result = shell_.run({"-c", "exec 2>&1\n" + tour_text_with(command, kTourTenant, server_url_) +
                                                   "\nstatus=$?\npwd > '" + pwd_file.string() + "'\nexit $status\n"});
    std::string pwd = read_test_file(pwd_file);
    if (pwd.ends_with('\n')) pwd.pop_back();
    if (!pwd.empty()) cwd_ = pwd;
    return tour_text_with(tour_text_with(result.out + result.err, server_url_, kTourTenant), home().string(),
                          kTourHome);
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

// The rows of the table under "## JSON output for scripts": the command in
// the first cell, the members of what it prints in the second, each in
// backticks.
// A member marked "?" may be missing.
struct ShapeRow {
  std::string command;
  std::set<std::string> members;
  std::set<std::string> optional;
};

std::vector<std::string> backticked(const std::string& cell) {
  std::vector<std::string> items;
  for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
    const std::size_t close = cell.find('`', open + 1);
    if (close == std::string::npos) break;
    items.push_back(cell.substr(open + 1, close - open - 1));
    open = close + 1;
  }
  return items;
}

std::vector<ShapeRow> shape_rows(const std::string& readme) {
  const std::size_t section = readme.find("\n## JSON output for scripts\n");
  if (section == std::string::npos) return {};
  std::istringstream in(readme.substr(section + 1, readme.find("\n## ", section + 1) - section));
  std::vector<ShapeRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.starts_with("| `")) continue;
    const std::size_t bar = line.find(" | ", 2);
    if (bar == std::string::npos) continue;
    const std::vector<std::string> command = backticked(line.substr(0, bar));
    if (command.size() != 1) continue;
    ShapeRow row{command.front(), {}, {}};
    for (std::string member : backticked(line.substr(bar))) {
      if (member.ends_with('?')) {
        member.pop_back();
        row.optional.insert(member);
      }
      row.members.insert(member);
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// Every member path of a JSON value: "a" for a member, "a.b" inside an
// object, "a[].b" inside the objects of an array, "[]" for a top-level array.
void member_paths(const Json& value, const std::string& prefix, std::set<std::string>& paths) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      const std::string path = prefix + key;
      paths.insert(path);
      member_paths(member, path + ".", paths);
    }
  } else if (value.is_array()) {
    const std::string path = prefix.empty() ? "[]" : prefix.substr(0, prefix.size() - 1) + "[]";
    if (prefix.empty()) paths.insert(path);
    for (const Json& element : value) member_paths(element, path + ".", paths);
  }
}

TEST(ReadmeJsonShapes, EachDocumentedShapeIsWhatTheProgramPrints) {
  const std::vector<ShapeRow> rows = shape_rows(read_test_file(fs::path(WICK_SOURCE_DIR) / "README.md"));
  ASSERT_FALSE(rows.empty()) << "no table of JSON shapes under \"## JSON output for scripts\"";

  TestServer server;
  server.on("GET", "/api/v1/me", json_reply(200, R"({"display_name": "Ann Operator", "tenant": {"slug": "acme"}})"));
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision": 42})"));
  server.on("GET", "/api/v1/spec/revisions/42/archive",
            {.status = 200, .headers = {{"content-type", "application/gzip"}}, .body = tour_archive(42)});
  TourShell shell(server.url());
  shell.run("wickctl login --server " + std::string(kTourTenant) + " --name acme < ~/acme.token");
  for (const ShapeRow& row : rows) {
    // Standard output alone: warnings on standard error are not the shape.
    const std::string shown = shell.run(row.command + " 2>/dev/null");
    const std::optional<Json> printed = parse_json(shown);
    ASSERT_TRUE(printed) << row.command << " printed no JSON:\n" << shown;
    std::set<std::string> printed_members;
    member_paths(*printed, "", printed_members);
    for (const std::string& member : printed_members) {
      EXPECT_TRUE(row.members.contains(member)) << row.command << ": `" << member << "` is not in the table";
    }
    for (const std::string& member : row.members) {
      EXPECT_TRUE(printed_members.contains(member) || row.optional.contains(member))
          << row.command << ": `" << member << "` was not printed:\n"
          << shown;
    }
  }
}

}  // namespace
}  // namespace wick
