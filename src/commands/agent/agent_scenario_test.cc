// `agents` and `agent` through the real binary against the scripted server:
// one row per scenario, with the replies it is given, the requests it must
// send and what it prints.
#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"

namespace wick {
namespace {

struct Reply {
  std::string method;
  std::string target;
  std::vector<std::string> bodies;  // given in order, the last repeated
  std::uint16_t status = 200;
};

struct Scenario {
  const char* name;
  std::vector<std::string> args;
  std::vector<Reply> replies;
  std::vector<std::string> requests;  // "METHOD target", in order
  std::string out;
  // The start of standard error; the whole of it for a run that succeeds.
  std::string err;
  int status = 0;
};

const Reply kWebHost{"GET", "/api/v1/hosts/web%201", {R"({"agents": [{"id": "a1", "kind": "telegraf"}]})"}};
const Reply kEdgeHost{"GET", "/api/v1/hosts/edge",
                      {R"({"agents": [{"id": "e1", "kind": "elastic-agent"}, {"id": "v1", "kind": "vector"}]})"}};

void run_scenarios(const std::vector<Scenario>& scenarios) {
  for (const Scenario& s : scenarios) {
    TestServer server;
    for (const Reply& r : s.replies) {
      std::vector<ScriptedReply> scripted;
      for (const std::string& body : r.bodies) scripted.push_back(json_reply(r.status, body));
      server.on(r.method, r.target, scripted);
    }
    WickctlRunner wickctl;
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    const RunResult r = wickctl.run(s.args);
    EXPECT_EQ(r.status, s.status) << s.name << "\n" << r.err;
    EXPECT_EQ(r.out, s.out) << s.name;
    if (s.status == 0) {
      EXPECT_EQ(r.err, s.err) << s.name;
    } else {
      EXPECT_EQ(r.err.substr(0, s.err.size()), s.err) << s.name;
    }
    std::vector<std::string> seen;
    for (const RecordedRequest& q : server.requests()) seen.push_back(q.method + " " + q.target);
    EXPECT_EQ(seen, s.requests) << s.name;
  }
}

TEST(AgentsScenario, ListingAndSummary) {
  run_scenarios({
      {"listing with kinds joined and form-encoded",
       {"agents", "--kind", "vector,telegraf", "--health", "ok,bad", "--sort", "-host_name"},
       {{"GET", "/api/v1/agents?kind=vector%2Ctelegraf&health=ok%2Cbad&sort=-host_name&limit=1000",
         {R"({"items": [{"host_name": "web", "kind": "vector", "sync": "stale", "sync_reason": "no heartbeat",
                         "desired": {"revision": 42}, "applied": {"revision": 4.5}, "pending_approval": true}],
              "next_cursor": "c2"})"}},
        {"GET", "/api/v1/agents?kind=vector%2Ctelegraf&health=ok%2Cbad&sort=-host_name&limit=1000&cursor=c2",
         {R"({"items": [{"host_name": "db", "quarantined": "true"}]})"}}},
       {"GET /api/v1/agents?kind=vector%2Ctelegraf&health=ok%2Cbad&sort=-host_name&limit=1000",
        "GET /api/v1/agents?kind=vector%2Ctelegraf&health=ok%2Cbad&sort=-host_name&limit=1000&cursor=c2"},
       "HOST  KIND    VERSION  HEALTH  SYNC                  DESIRED  APPLIED  FLAGS\n"
       "web   vector  -        -       stale (no heartbeat)  r42      -        pending-approval\n"
       "db    -       -        -       -                     -        -        -\n",
       ""},
      {"a malformed selector sends nothing", {"agents", "--selector", "a in"}, {}, {}, "",
       "error: invalid selector: ", 2},
      {"summary: group_by first, headers upper-cased",
       {"agents", "summary", "--by", "health,version", "--kind", "vector"},
       {{"GET", "/api/v1/agents/summary?group_by=health%2Cversion&kind=vector",
         {R"({"groups": [{"key": {"health": "ok", "version": "1.2"}, "count": 3}], "total": 3})"}}},
       {"GET /api/v1/agents/summary?group_by=health%2Cversion&kind=vector"},
       "HEALTH  VERSION  AGENTS\nok      1.2      3\ntotal: 3\n", ""},
      {"summary after an option of agents is refused", {"agents", "--health", "ok", "summary", "--by", "x"}, {},
       {}, "", "", 2},
  });
}

TEST(AgentScenario, Subcommands) {
  const std::string kShown = R"({"id": "a1", "host_name": "web 1", "kind": "telegraf", "quarantined": true})";
  run_scenarios({
      {"show reads the agent by its own path",
       {"agent", "show", "web 1"},
       {kWebHost, {"GET", "/api/v1/agents/a1", {kShown}}},
       {"GET /api/v1/hosts/web%201", "GET /api/v1/agents/a1"},
       "host:             web 1\n"
       "kind:             telegraf\n"
       "version:          -\n"
       "id:               a1\n"
       "external id:      -\n"
       "health:           -\n"
       "sync:             -\n"
       "desired:          -\n"
       "served:           -\n"
       "applied:          -\n"
       "assurance:        -\n"
       "identity:         -\n"
       "pending approval: -\n"
       "quarantined:      yes: -\n"
       "last seen:        -\n"
       "source ip:        -\n",
       ""},
      {"live not done exits 3 after printing, in JSON mode too",
       {"--output", "json", "agent", "live", "edge", "--kind", "vector"},
       {kEdgeHost, {"GET", "/api/v1/agents/v1/live", {R"({"state": "running"})"}}},
       {"GET /api/v1/hosts/edge", "GET /api/v1/agents/v1/live"},
       "{\n  \"state\": \"running\"\n}\n", "", 3},
      {"several agents need --kind", {"agent", "events", "edge"}, {kEdgeHost}, {"GET /api/v1/hosts/edge"}, "",
       "error: host edge has several agents; give --kind\n", 1},
      {"approve with a bad word: usage error after the host, before the POST",
       {"agent", "approve", "web 1", "env=prod", "oops"},
       {kWebHost},
       {"GET /api/v1/hosts/web%201"},
       "", "error: expected KEY=VALUE, got \"oops\"\n", 2},
      {"release confirms in JSON mode with message and ok",
       {"--output", "json", "agent", "release", "web 1"},
       {kWebHost, {"DELETE", "/api/v1/agents/a1/quarantine", {R"({"state": "released"})"}}},
       {"GET /api/v1/hosts/web%201", "DELETE /api/v1/agents/a1/quarantine"},
       "{\n  \"message\": \"released telegraf agent on web 1\",\n  \"ok\": true\n}\n", ""},
      {"forget an agent without an id sends nothing to the collection",
       {"agent", "forget", "web 1"},
       {{"GET", "/api/v1/hosts/web%201", {R"({"agents": [{"kind": "telegraf"}]})"}}},
       {"GET /api/v1/hosts/web%201"},
       "", "error: the telegraf agent on web 1 has no id\n", 1},
      {"a server refusal of 409 exits 3",
       {"agent", "quarantine", "web 1", "--reason", "leak"},
       {kWebHost, {"POST", "/api/v1/agents/a1/quarantine", {R"({"title": "Conflict", "detail": "already"})"}, 409}},
       {"GET /api/v1/hosts/web%201", "POST /api/v1/agents/a1/quarantine"},
       "", "error: 409 already\n", 3},
      {"tap waits while queued, then prints the inner events",
       {"agent", "tap", "edge", "--kind", "vector", "--of", "in"},
       {kEdgeHost,
        {"POST", "/api/v1/agents/v1/taps", {R"({"id": "t1"})"}},
        {"GET", "/api/v1/agents/v1/taps/t1?after=0",
         {R"({"state": "queued"})", R"({"state": "done", "next": 2, "events": [{"event": {"event": {"m": 1}}}]})"}},
        {"GET", "/api/v1/agents/v1/taps/t1?after=2", {R"({"state": "done", "events": []})"}}},
       {"GET /api/v1/hosts/edge", "POST /api/v1/agents/v1/taps", "GET /api/v1/agents/v1/taps/t1?after=0",
        "GET /api/v1/agents/v1/taps/t1?after=0", "GET /api/v1/agents/v1/taps/t1?after=2"},
       "{\"m\":1}\n", ""},
      {"diagnostics download of an unknown request asks for no bundle",
       {"agent", "diagnostics", "download", "edge", "act-9"},
       {kEdgeHost, {"GET", "/api/v1/agents/e1/diagnostics", {R"({"items": []})"}}},
       {"GET /api/v1/hosts/edge", "GET /api/v1/agents/e1/diagnostics"},
       "", "error: no diagnostics request act-9 on edge\n", 1},
      {"agent alone shows help as a usage failure", {"agent"}, {}, {}, "", "", 2},
  });
}

TEST(AgentScenario, DiagnosticsBundleIsWrittenOwnerOnlyBesideTheWorkingDirectory) {
  TestServer server;
  server.on("GET", "/api/v1/hosts/edge", json_reply(200, R"({"agents": [{"id": "e1", "kind": "elastic-agent"}]})"));
  server.on("GET", "/api/v1/agents/e1/diagnostics",
            json_reply(200, R"({"items": [{"action_id": "a 1", "file_name": "/tmp/x/diag-1.zip"}]})"));
  server.on("GET", "/api/v1/agents/e1/diagnostics/a%201/bundle", json_reply(200, "ZIPDATA"));
  WickctlRunner wickctl;
  wickctl.set_env("WICKCTL_SERVER", server.url());
  wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
  wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
  wickctl.set_working_directory(wickctl.dir());
  const RunResult r = wickctl.run({"agent", "diagnostics", "download", "edge", "a 1"});
  ASSERT_EQ(r.status, 0) << r.err;
  const std::filesystem::path file = wickctl.dir() / "diag-1.zip";
  EXPECT_EQ(r.out, "wrote " + file.string() + " (7 bytes)\n");
  EXPECT_EQ(WickctlRunner::read_file(file), "ZIPDATA");
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace wick
