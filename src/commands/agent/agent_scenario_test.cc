// `agents` and `agent` through the real binary against the scripted server:
// one row per scenario, with the requests it must send in order, the
// replies it gets, and what it prints.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "api/testing/scenario.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// Drives the command lines as tables: small helpers build the expected exchanges, each test
// assembles rows from them, and run_scenarios plays the rows. An exchange built by `get` leaves
// the method unset, while the POST and DELETE rows name theirs along with any JSON body they
// expect. In the `agent` rows the first exchange is the host lookup, because the user names a host
// and the id in that reply forms the path of what follows. A row that expects a refusal lists just
// the exchanges made before it, so the place where a command stops is part of what is checked.
Exchange get(std::string target, std::string body, std::uint16_t status = 200) {
  return {.target = std::move(target), .reply = json_reply(status, std::move(body))};
}

// A host with one agent, so the rows using it need no --kind. The name typed as "web 1" holds a
// space on purpose: it must reach the path as web%201.
Exchange web_host() { return get("/api/v1/hosts/web%201", R"({"agents": [{"id": "a1", "kind": "telegraf"}]})"); }

// A host with two agents, where a command has to be told which one: --kind vector leads to the
// paths under v1, --kind elastic-agent to those under e1. The diagnostics rows pass no --kind and
// still reach e1, as they look for the elastic-agent themselves.
Exchange edge_host() {
  return get("/api/v1/hosts/edge",
             R"({"agents": [{"id": "e1", "kind": "elastic-agent"}, {"id": "v1", "kind": "vector"}]})");
}

// The first of two pages: next_cursor "c2" must cause a second request. The revisions differ in
// type on purpose: 42 prints as r42, while 4.5 is not a whole number and prints as "-".
// pending_approval is a real boolean and yields the flag, unlike the text "true" that the second
// page gives for quarantined.
const char* const kListingPage1 =
    R"({"items": [{"host_name": "web", "kind": "vector", "sync": "stale", "sync_reason": "no heartbeat",
                   "desired": {"revision": 42}, "applied": {"revision": 4.5}, "pending_approval": true}],
        "next_cursor": "c2"})";

// The two pages print as one table under one header, with columns as wide as the widest cell of
// both. The second page has no next_cursor, which ends the reading. The rows that exit with 2 list
// no exchange: a bad selector or a misplaced subcommand has to be caught before anything is sent.
TEST(AgentsScenario, ListingAndSummary) {
  // The comma inside a value is encoded as %2C, and limit=1000 is sent although no option asks for
  // it. The second page repeats this same query and appends the cursor, so the filters must stay
  // in place from page to page.
  const std::string listing = "/api/v1/agents?kind=vector%2Ctelegraf&health=ok%2Cbad&sort=-host_name&limit=1000";
  run_scenarios({
      {.name = "listing: kinds joined and form-encoded, every page read",
       .args = {"agents", "--kind", "vector,telegraf", "--health", "ok,bad", "--sort", "-host_name"},
       .exchanges = {get(listing, kListingPage1),
                     get(listing + "&cursor=c2", R"({"items": [{"host_name": "db", "quarantined": "true"}]})")},
       .out = "HOST  KIND    VERSION  HEALTH  SYNC                  DESIRED  APPLIED  FLAGS\n"
              "web   vector  -        -       stale (no heartbeat)  r42      -        pending-approval\n"
              "db    -       -        -       -                     -        -        -\n"},
      {.name = "listing of a reply without items: header only",
       .args = {"agents"},
       .exchanges = {get("/api/v1/agents?limit=1000", "{}")},
       .out = "HOST  KIND  VERSION  HEALTH  SYNC  DESIRED  APPLIED  FLAGS\n"},
      {.name = "a malformed selector sends nothing",
       .args = {"agents", "--selector", "a in"},
       .err = "error: invalid selector: invalid label key a in\n",
       .status = 2},
      {.name = "summary: group_by first, headers upper-cased, total",
       .args = {"agents", "summary", "--by", "health,version", "--kind", "vector"},
       .exchanges = {get("/api/v1/agents/summary?group_by=health%2Cversion&kind=vector",
                         R"({"groups": [{"key": {"health": "ok", "version": "1.2"}, "count": 3}], "total": 3})")},
       .out = "HEALTH  VERSION  AGENTS\nok      1.2      3\ntotal: 3\n"},
      {.name = "summary after an option of agents is refused",
       .args = {"agents", "--health", "ok", "summary", "--by", "x"},
       .err = "error: the subcommand 'summary' cannot be used with '--health <HEALTH>'\n\n"
              "Usage: wickctl agents [OPTIONS] [COMMAND]\n\nFor more information, try '--help'.\n",
       .status = 2},
  });
}

// The fetched configuration is meant to be saved: redirected to a file it
// is written byte for byte (a CR LF file stays one that TOML readers take);
// only a terminal gets it escaped, its lines kept. JSON is the reply as
// always.
TEST(AgentScenario, ConfigIsExactInAFileAndEscapedOnATerminal) {
  // The rows are collected in a vector because their number depends on hostile_values; each value
  // gives three rows that share one reply and differ in where and how it is printed.
  std::vector<Scenario> rows;
  for (const HostileValue& v : hostile_values()) {
    // The first line ends in CR LF and the last in LF alone, so a writer that normalised line ends
    // in either direction would fail the file row.
    const std::string content = "[agent]\r\nname = " + v.raw + "\n";
    // The content passes through json_string_literal so that the reply stays valid JSON whatever
    // characters the value holds.
    const Exchange config =
        get("/api/v1/agents/a1/config?which=applied", R"({"content": )" + json_string_literal(content) + "}");
    // Standard output goes to a file here, and the check reads that file back. The lambda copies
    // `content`, since the rows run after the loop, when the loop's own string is gone.
    rows.push_back({.name = "a file: " + v.name,
                    .args = {"agent", "config", "web 1", "--applied"},
                    .exchanges = {web_host(), config},
                    .stdout_path = "{dir}/saved.conf",
                    .check_dir = [content](const std::filesystem::path& dir) {
                      EXPECT_EQ(read_test_file(dir / "saved.conf"), content);
                    }});
    // On a terminal the CR must show as the two characters \r while the LF still breaks the line,
    // so "[agent]" CR LF prints as [agent]\r followed by a new line. v.lines is the form of the
    // value expected under the same treatment.
    rows.push_back({.name = "a terminal: " + v.name,
                    .args = {"agent", "config", "web 1", "--applied"},
                    .exchanges = {web_host(), config},
                    .out = "[agent]\\r\nname = " + v.lines + "\n",
                    .stdout_terminal = true});
    // In JSON mode the expected text holds the same literal that built the reply, so the terminal
    // must add no second layer of escaping.
    rows.push_back({.name = "JSON on a terminal: " + v.name,
                    .args = {"-o", "json", "agent", "config", "web 1", "--applied"},
                    .exchanges = {web_host(), config},
                    .out = "{\n  \"content\": " + json_string_literal(content) + "\n}\n",
                    .stdout_terminal = true});
  }
  run_scenarios(rows);
}

// The exit statuses are part of the contract. In these rows 2 means a malformed KEY=VALUE word, 1
// a failure such as an ambiguous host, an agent without an id or a rejected tap, and 3 either a
// live reply whose state is not done or a 409 from the server. For live the reply is still printed
// before exiting with 3. The bad approve word is found after the host lookup but before the POST,
// so a half-valid label list changes nothing on the server.
TEST(AgentScenario, Subcommands) {
  // In the first tap row a queued reply carries no position, so the next poll repeats after=0. The
  // done reply brings one event and next 2, and one more poll with after=2 must come back empty
  // before the command ends: done alone does not mean that the events have been read. In the
  // download row the directories of /tmp/x/diag-1.zip are dropped, the action "a 1" becomes a%201
  // in the path, and ZIPDATA accounts for the 7 bytes reported.
  run_scenarios({
      {.name = "show reads the agent again by its own path",
       .args = {"agent", "show", "web 1"},
       .exchanges = {web_host(),
                     get("/api/v1/agents/a1", R"({"id": "a1", "host_name": "web 1", "quarantined": true})")},
       .out = "host:             web 1\n"
              "kind:             -\n"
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
              "source ip:        -\n"},
      {.name = "config applied",
       .args = {"agent", "config", "web 1", "--applied"},
       .exchanges = {web_host(), get("/api/v1/agents/a1/config?which=applied", R"({"content": "[agent]\n"})")},
       .out = "[agent]\n"},
      {.name = "pipeline defaults",
       .args = {"--output", "json", "agent", "pipeline", "web 1"},
       .exchanges = {web_host(), get("/api/v1/agents/a1/pipeline?which=applied&measure=received&minutes=15", "{}")},
       .out = "{}\n"},
      {.name = "live not done exits 3 after printing, in JSON mode too",
       .args = {"--output", "json", "agent", "live", "edge", "--kind", "vector"},
       .exchanges = {edge_host(), get("/api/v1/agents/v1/live", R"({"state": "running"})")},
       .out = "{\n  \"state\": \"running\"\n}\n",
       .status = 3},
      {.name = "restart",
       .args = {"agent", "restart", "web 1"},
       .exchanges = {web_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/restart",
                      .json_body = "{}",
                      .reply = json_reply(200, R"({"id": "r1"})")}},
       .out = "restart requested (r1)\n"},
      {.name = "logs of an elastic agent read its components and ignore --level",
       .args = {"agent", "logs", "edge", "--kind", "elastic-agent", "--level", "debug"},
       .exchanges = {edge_host(), get("/api/v1/agents/e1/components", R"({"items": []})")},
       .out = "COMPONENT  UNIT  TYPE  STATE  UPDATED  MESSAGE\n"},
      {.name = "logs of another kind send the level upper-cased",
       .args = {"agent", "logs", "web 1", "--level", "debug"},
       .exchanges = {web_host(), get("/api/v1/agents/a1/logs?level=DEBUG", "{}")},
       .out = "TIME  LEVEL  SOURCE  INSTANCE  MESSAGE\n"},
      {.name = "events",
       .args = {"agent", "events", "web 1"},
       .exchanges = {web_host(), get("/api/v1/agents/a1/events", "{}")},
       .out = "TIME  FIELD  FROM  TO  DETAIL\n"},
      {.name = "several agents need --kind",
       .args = {"agent", "events", "edge"},
       .exchanges = {edge_host()},
       .err = "error: host edge has several agents; give --kind\n",
       .status = 1},
      {.name = "approve: labels sent, the reply not printed",
       .args = {"agent", "approve", "web 1", "env=prod", "team=a=b"},
       .exchanges = {web_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/approve",
                      .json_body = R"({"labels":{"env":"prod","team":"a=b"}})",
                      .reply = json_reply(200, R"({"pending_approval": false})")}},
       .out = "approved telegraf agent on web 1\n"},
      {.name = "approve with a bad word: usage error after the host, before the POST",
       .args = {"agent", "approve", "web 1", "env=prod", "oops"},
       .exchanges = {web_host()},
       .err = "error: expected KEY=VALUE, got \"oops\"\n",
       .status = 2},
      {.name = "quarantine refused with 409 exits 3",
       .args = {"agent", "quarantine", "web 1", "--reason", "leak"},
       .exchanges = {web_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/quarantine",
                      .json_body = R"({"reason":"leak"})",
                      .reply = json_reply(409, R"({"title": "Conflict", "detail": "already"})")}},
       .err = "error: 409 already\n",
       .status = 3},
      {.name = "release confirms in JSON mode with message and ok, not the reply",
       .args = {"--output", "json", "agent", "release", "web 1"},
       .exchanges = {web_host(),
                     {.method = "DELETE",
                      .target = "/api/v1/agents/a1/quarantine",
                      .reply = json_reply(200, R"({"state": "released"})")}},
       .out = "{\n  \"message\": \"released telegraf agent on web 1\",\n  \"ok\": true\n}\n"},
      {.name = "action settings is sent as SETTINGS",
       .args = {"agent", "action", "edge", "--kind", "elastic-agent", "settings", "log_level=debug"},
       .exchanges = {edge_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/e1/actions",
                      .json_body = R"({"data":{"log_level":"debug"},"type":"SETTINGS"})",
                      .reply = json_reply(200, R"({"type": "SETTINGS", "id": "q1"})")}},
       .out = "queued SETTINGS action q1\n"},
      {.name = "diagnostics request with a CPU profile",
       .args = {"agent", "diagnostics", "request", "edge", "--cpu"},
       .exchanges = {edge_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/e1/actions",
                      .json_body = R"({"data":{"additional_metrics":["CPU"]},"type":"REQUEST_DIAGNOSTICS"})",
                      .reply = json_reply(200, R"({"id": "d1"})")}},
       .out = "requested diagnostics d1 from edge\n"},
      {.name = "diagnostics list",
       .args = {"agent", "diagnostics", "list", "edge"},
       .exchanges = {edge_host(), get("/api/v1/agents/e1/diagnostics", R"({"items": []})")},
       .out = "ACTION  STATE  SIZE  REQUESTED  ERROR\n"},
      {.name = "diagnostics download of an unknown request asks for no bundle",
       .args = {"agent", "diagnostics", "download", "edge", "act-9"},
       .exchanges = {edge_host(), get("/api/v1/agents/e1/diagnostics", R"({"items": [{"action_id": "act-1"}]})")},
       .err = "error: no diagnostics request act-9 on edge\n",
       .status = 1},
      {.name = "diagnostics download: the final name of file_name, owner-only, in the working directory",
       .args = {"agent", "diagnostics", "download", "edge", "a 1"},
       .exchanges = {edge_host(), get("/api/v1/agents/e1/diagnostics", R"({"items": [{"action_id": "a 1",
                                                                          "file_name": "/tmp/x/diag-1.zip"}]})"),
                     get("/api/v1/agents/e1/diagnostics/a%201/bundle", "ZIPDATA")},
       .out = "wrote {dir}/diag-1.zip (7 bytes)\n",
       .check_dir =
           [](const std::filesystem::path& dir) {
             struct stat st;
             // Fatal on failure, because `st` is uninitialised until stat succeeds and the next
             // line reads it.
             ASSERT_EQ(::stat((dir / "diag-1.zip").c_str(), &st), 0);
             // The mask drops the file type bits from st_mode. 0600 leaves the bundle readable and
             // writable by its owner alone.
             EXPECT_EQ(st.st_mode & 0777, 0600u);
           }},
      {.name = "revoke-credential",
       .args = {"agent", "revoke-credential", "web 1"},
       .exchanges = {web_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/revoke-credential",
                      .json_body = "{}",
                      .reply = json_reply(200, "{}")}},
       .out = "revoked the credential of the telegraf agent on web 1\n"},
      {.name = "forget",
       .args = {"agent", "forget", "web 1"},
       .exchanges = {web_host(), {.method = "DELETE", .target = "/api/v1/agents/a1", .reply = json_reply(204, "")}},
       .out = "forgot the telegraf agent on web 1\n"},
      {.name = "forget an agent without an id sends nothing to the collection",
       .args = {"agent", "forget", "web 1"},
       .exchanges = {get("/api/v1/hosts/web%201", R"({"agents": [{"kind": "telegraf"}]})")},
       .err = "error: the telegraf agent on web 1 has no id\n",
       .status = 1},
      {.name = "tap waits while queued, then prints the inner events",
       .args = {"agent", "tap", "edge", "--kind", "vector", "--of", "in"},
       .exchanges = {edge_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/v1/taps",
                      .json_body = R"({"inputs":[],"interval_ms":500,"limit":5,"max_events":null,"outputs":["in"],)"
                                   R"("seconds":10})",
                      .reply = json_reply(200, R"({"id": "t1"})")},
                     get("/api/v1/agents/v1/taps/t1?after=0", R"({"state": "queued"})"),
                     get("/api/v1/agents/v1/taps/t1?after=0",
                         R"({"state": "done", "next": 2, "events": [{"event": {"event": {"m": 1}}}]})"),
                     get("/api/v1/agents/v1/taps/t1?after=2", R"({"state": "done", "events": []})")},
       .out = "{\"m\":1}\n"},
      {.name = "tap ended by the server",
       .args = {"agent", "tap", "edge", "--kind", "vector"},
       .exchanges = {edge_host(),
                     {.method = "POST",
                      .target = "/api/v1/agents/v1/taps",
                      .json_body = R"({"inputs":[],"interval_ms":500,"limit":5,"max_events":null,"outputs":[],)"
                                   R"("seconds":10})",
                      .reply = json_reply(200, R"({"id": "t1"})")},
                     get("/api/v1/agents/v1/taps/t1?after=0", R"({"state": "rejected"})")},
       .err = "error: tap rejected: the connector did not run it\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
