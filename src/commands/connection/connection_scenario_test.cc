// `connection` end to end: the real binary against the scripted server.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// A row gives the command line, the files or input it reads, the requests the server expects with
// their replies, and the output and exit status. The rows that fail show how statuses are shared
// out: 1 for a file or reply that cannot be used, 3 for a held run, a failed operation or a
// refused request. The created name comes from the reply, so "mine" in the file and "theirs" in
// the reply print "theirs"; a reply without a name prints a dash.
TEST(ConnectionScenarios, ConnectionsAndRuns) {
  // The first run row walks the whole path: the POST answers with operation "op 1" still running,
  // it is polled at op%201, and then the newest run is fetched with limit=1. That run is held, so
  // the status is 3 although the operation succeeded. Progress goes to standard error, which keeps
  // standard output valid JSON, and it says "operation" because this reply names no kind. An
  // operation that has already failed in the POST's reply needs no poll, yet its run is still
  // fetched and printed.
  run_scenarios({
      {.name = "connection list",
       .args = {"connection", "list"},
       .exchanges = {{.target = "/api/v1/connections",
                      .reply = json_reply(200, R"({"items":[{"name":"ldap","kind":"directory","label_keys":["team"],)"
                                               R"("enabled":true,"last_run":{"state":"applied"},"held_run":{}}]})")}},
       .out = "NAME  KIND       KEYS  ENABLED  LAST RUN  HELD\nldap  directory  team  yes      applied   yes\n"},
      {.name = "connection show of a wrong-shaped reply fails in JSON mode as in table mode",
       .args = {"-o", "json", "connection", "show", "a b"},
       .exchanges = {{.target = "/api/v1/connections/a%20b", .reply = json_reply(200, "[1]")}},
       .err = "error: the reply to GET /api/v1/connections/a%20b is not a JSON object\n",
       .status = 1},
      {.name = "connection create names the reply's name",
       .args = {"connection", "create", "c.json"},
       .files = {{"c.json", R"({"name":"mine","kind":"csv"})"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections",
                      .json_body = R"({"kind":"csv","name":"mine"})",
                      .reply = json_reply(201, R"({"name":"theirs"})")}},
       .out = "created connection theirs\n"},
      {.name = "connection create with invalid JSON sends nothing",
       .args = {"connection", "create", "c.json"},
       .files = {{"c.json", "{"}},
       .err = "error: {dir}/c.json: parse error at line 1, column 2: syntax error while parsing object key - "
              "unexpected end of input; expected string literal\n",
       .status = 1},
      {.name = "connection update without a name in the reply",
       .args = {"connection", "update", "ldap", "u.json"},
       .files = {{"u.json", R"({"enabled":false})"}},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/connections/ldap",
                      .json_body = R"({"enabled":false})",
                      .reply = json_reply(200, "{}")}},
       .out = "updated connection -\n"},
      {.name = "connection delete in JSON mode",
       .args = {"-o", "json", "connection", "delete", "ldap"},
       .exchanges = {{.method = "DELETE",
                      .target = "/api/v1/connections/ldap",
                      .reply = json_reply(200, R"({"deleted":true})")}},
       .out = "{\n  \"ok\": true\n}\n"},
      {.name = "connection runs",
       .args = {"connection", "runs", "ldap"},
       .exchanges = {{.target = "/api/v1/connections/ldap/runs",
                      .reply =
                          json_reply(200, R"({"items":[{"id":"r1","trigger":"manual","state":"held",)"
                                          R"("effect":{"hosts_changed":2,"agents_changed":1},"exceeded":"hosts"}]})")}},
       .out = "ID  TRIGGER  STATE  HOSTS  AGENTS  EXCEEDED  CREATED\nr1  manual   held   2      1       hosts     -\n"},
      {.name = "connection run polls, then shows the held run",
       .args = {"-o", "json", "connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .json_body = "{}",
                      .reply = json_reply(202, R"({"id":"op 1","state":"running"})")},
                     {.target = "/api/v1/operations/op%201",
                      .reply = json_reply(200, R"({"id":"op 1","state":"succeeded"})")},
                     {.target = "/api/v1/connections/ldap/runs?limit=1",
                      .reply = json_reply(200, R"({"items":[{"id":"r2","state":"held"}]})")}},
       .out = "{\n  \"id\": \"r2\",\n  \"state\": \"held\"\n}\n",
       .err = "operation running\n",
       .status = 3},
      {.name = "connection run whose operation failed: 3 whatever the run reads as",
       .args = {"-o", "json", "connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .json_body = "{}",
                      .reply = json_reply(202, R"({"id":"op-1","state":"failed"})")},
                     {.target = "/api/v1/connections/ldap/runs?limit=1",
                      .reply = json_reply(200, R"({"items":[{"id":"r2"}]})")}},
       .out = "{\n  \"id\": \"r2\"\n}\n",
       .status = 3},
      {.name = "connection run with --no-wait prints the id only",
       .args = {"--no-wait", "connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .json_body = "{}",
                      .reply = json_reply(202, R"({"id":"op-1","state":"running"})")}},
       .out = "op-1\n"},
      {.name = "connection run with a reply without an id",
       .args = {"connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .json_body = "{}",
                      .reply = json_reply(200, R"({"ok":true})")}},
       .err = "error: no operation id in {\"ok\":true}\n",
       .status = 1},
      {.name = "connection apply shows the run",
       .args = {"-o", "json", "connection", "apply", "ldap", "r 2"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/runs/r%202/apply",
                      .json_body = "{}",
                      .reply = json_reply(200, R"({"id":"r 2","state":"applied"})")}},
       .out = "{\n  \"id\": \"r 2\",\n  \"state\": \"applied\"\n}\n"},
      {.name = "connection discard refused",
       .args = {"connection", "discard", "ldap", "r2"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/runs/r2/discard",
                      .json_body = "{}",
                      .reply = json_reply(409, R"({"detail":"run is not held"})")}},
       .err = "error: 409 run is not held\n",
       .status = 3},
  });
}

// Setup and discovery print the reply itself, with members in sorted order: "resources" comes
// before "stack" although the server sent them the other way round. Discovery has no connection in
// its path, since it works from the request document alone. Only a file argument that is exactly
// "-" means standard input, so "req-" is opened as a file. Input such as "{} {}" is refused before
// a request is made, because a second document follows the first.
TEST(ConnectionScenarios, GrafanaCloudLink) {
  // An unknown action is stopped while the arguments are read, hence the usage text and status 2;
  // a label without "=" also ends with 2, but with a plain error. A label is split at its first
  // "=", so env=prod=1 sends the key "env" with the value "prod=1". The export message takes its
  // change set from the reply and not from the command line: the Route row passes cs-1, the reply
  // leaves it out, and a dash is printed.
  run_scenarios({
      {.name = "cloud-setup prints pretty JSON in table mode",
       .args = {"connection", "cloud-setup", "gc"},
       .exchanges = {{.target = "/api/v1/connections/gc/grafana-cloud",
                      .reply = json_reply(200, R"({"stack":"s","resources":[]})")}},
       .out = "{\n  \"resources\": [],\n  \"stack\": \"s\"\n}\n"},
      {.name = "cloud-discover - reads stdin",
       .args = {"connection", "cloud-discover", "-"},
       .stdin_text = "{\"token\": \"t\"}\n",
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/grafana-cloud/discover",
                      .json_body = R"({"token":"t"})",
                      .reply = json_reply(200, R"({"endpoints":["a"]})")}},
       .out = "{\n  \"endpoints\": [\n    \"a\"\n  ]\n}\n"},
      {.name = "cloud-discover - with text after the document",
       .args = {"connection", "cloud-discover", "-"},
       .stdin_text = "{} {}",
       .err = "error: expected Cloud discovery JSON on stdin\n",
       .status = 1},
      {.name = "cloud-discover of a file whose name ends in '-'",
       .args = {"connection", "cloud-discover", "req-"},
       .files = {{"req-", "[1]"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/grafana-cloud/discover",
                      .json_body = "[1]",
                      .reply = json_reply(200, "{}")}},
       .out = "{}\n"},
      {.name = "cloud-manage renew",
       .args = {"connection", "cloud-manage", "gc", "renew"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/gc/grafana-cloud/manage",
                      .json_body = R"({"action":"renew"})",
                      .reply = json_reply(200, R"({"expires":"x"})")}},
       .out = "renew: done\n"},
      {.name = "cloud-manage refuses an unknown action",
       .args = {"connection", "cloud-manage", "gc", "rotate"},
       .err = "error: invalid value 'rotate' for '<ACTION>'\n  [possible values: check, renew, disconnect]\n\n"
              "Usage: wickctl connection cloud-manage [OPTIONS] <CONNECTION> <ACTION>\n\n"
              "For more information, try '--help'.\n",
       .status = 2},
      {.name = "cloud-export drafts the writer Secret",
       .args = {"connection", "cloud-export", "gc", "edge/logs", "logs", "--label", "env=prod=1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/gc/grafana-cloud/export",
                      .json_body =
                          R"({"change_set_id":null,"inputs":[],"labels":{"env":"prod=1"},)"
                          R"("layer_path":"edge/logs","measurements":[],"min_assurance":"low","signal":"logs"})",
                      .reply = json_reply(200, R"({"step":"writer","secret":"edge-writer","change_set_id":"cs-1"})")}},
       .out = "drafted the writer Secret edge-writer in change set cs-1; merge it, then run cloud-export again for "
              "the next step\n"},
      {.name = "cloud-export drafts the Route",
       .args = {"connection", "cloud-export", "gc", "edge", "metrics", "--change-set", "cs-1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/gc/grafana-cloud/export",
                      .json_body = R"({"change_set_id":"cs-1","inputs":[],"labels":{},)"
                                   R"("layer_path":"edge","measurements":[],"min_assurance":"low","signal":"metrics"})",
                      .reply = json_reply(200, R"({"step":"route","route":"edge-route"})")}},
       .out = "drafted the Route edge-route in change set -; merge it, then run cloud-export again for the next "
              "step\n"},
      {.name = "cloud-export with a bad label sends nothing",
       .args = {"connection", "cloud-export", "gc", "edge", "logs", "--label", "env"},
       .err = "error: --label env: expected KEY=VALUE\n",
       .status = 2},
  });
}

// The newest run after an operation that succeeded, as its state reads:
// another text than "held" is the server's own word, 0; a run whose state
// cannot be read fails once it is printed.
TEST(ConnectionScenarios, TheNewestRunsStateDecidesTheStatus) {
  struct Case {
    const char* name;
    // The raw JSON of the whole items array, so that a row can also hold a run that is not an
    // object.
    const char* items;
    // Expected even in the rows that fail, because the run is printed before its state is judged.
    const char* out;
    const char* err;
    int status;
  };
  // The operation has succeeded in all these rows, so the status depends on the run alone.
  // "held\r" is neither taken as held, which would give 3, nor passed over as some unknown word,
  // which would give 0: it ends with 1, and the control is shown escaped in both outputs.
  // "Applied" is a readable word and gives 0. The bare text "r2" is printed as JSON before it is
  // refused.
  const Case cases[] = {
      {"a state that reads as held but for a control", R"([{"id":"r2","state":"held\r"}])",
       "{\n  \"id\": \"r2\",\n  \"state\": \"held\\r\"\n}\n", "error: the run's state \"held\\r\" cannot be read\n", 1},
      {"a state of the server's own spelling", R"([{"id":"r2","state":"Applied"}])",
       "{\n  \"id\": \"r2\",\n  \"state\": \"Applied\"\n}\n", "", 0},
      {"no state", R"([{"id":"r2"}])", "{\n  \"id\": \"r2\"\n}\n", "error: the run has no state\n", 1},
      {"no object but a text", R"(["r2"])", "\"r2\"\n", "error: the run is not a JSON object\n", 1},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    // The POST already answers with a final state, so no poll is scripted between it and the
    // request for the newest run.
    rows.push_back({.name = std::string("connection run, its newest run with ") + c.name,
                    .args = {"-o", "json", "connection", "run", "ldap"},
                    .exchanges = {{.method = "POST",
                                   .target = "/api/v1/connections/ldap/run",
                                   .json_body = "{}",
                                   .reply = json_reply(202, R"({"id":"op-1","state":"succeeded"})")},
                                  {.target = "/api/v1/connections/ldap/runs?limit=1",
                                   .reply = json_reply(200, std::string(R"({"items":)") + c.items + "}")}},
                    .out = c.out,
                    .err = c.err,
                    .status = c.status});
  }
  run_scenarios(rows);
}

// `connection list` prints its rows as the listing streams in: the members
// it derives per connection, and the reply as it came in JSON mode.
TEST(ConnectionScenarios, ListDerivesEachRowAndPrintsTheReplyAsItCame) {
  // The second item carries its own "last" and "held", which the table must replace and the JSON
  // output must keep. The last two items are not objects at all, to show that an odd item still
  // yields a row instead of ending the listing.
  const std::string derived = R"({"items": [
      {"name": "cmdb", "kind": "servicenow", "label_keys": ["env", "team"], "enabled": true,
       "last_run": {"id": "r2", "state": "failed"}, "held_run": null},
      {"name": "lab", "kind": "csv", "enabled": false, "held_run": {"id": "r9"}, "last": "stale", "held": "x"},
      null, "odd"], "total": 4})";
  struct Case {
    const char* name;
    std::string reply;
    // Compared in table mode only; the text expected in JSON mode is worked out from the reply.
    std::string table;
  };
  // In the first case a null held run gives "no" and an object gives "yes". The connection "lab"
  // has no last run, so its stale "last" becomes a dash. The null item gains the derived members
  // and so shows "no" under HELD, while the text "odd" cannot hold members and gets dashes
  // throughout. Without items, whether missing, null or empty, the headers are still printed, and
  // members beside the list do not affect the table.
  const Case cases[] = {
      {"last run state and held flag derived per item", derived,
       "NAME  KIND        KEYS      ENABLED  LAST RUN  HELD\n"
       "cmdb  servicenow  env,team  yes      failed    no\n"
       "lab   csv         -         no       -         yes\n"
       "-     -           -         -        -         no\n"
       "-     -           -         -        -         -\n"},
      {"no items", R"({"total": 0})", "NAME  KIND  KEYS  ENABLED  LAST RUN  HELD\n"},
      {"null items", R"({"items": null, "next": "x"})", "NAME  KIND  KEYS  ENABLED  LAST RUN  HELD\n"},
      {"empty items", R"({"items": [], "a": 1})", "NAME  KIND  KEYS  ENABLED  LAST RUN  HELD\n"},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    // Both modes read the same reply, so a derived member that leaked into the JSON output would
    // show up as a difference.
    for (bool json : {false, true}) {
      std::vector<std::string> args = {"connection", "list"};
      // The output option is a global one and goes before the command's own words.
      if (json) args.insert(args.begin(), {"-o", "json"});
      // The expected JSON is the reply parsed and printed again, so members the table ignores,
      // such as "total" and "next", must come through as well.
      rows.push_back({.name = std::string(c.name) + (json ? " (json)" : ""),
                      .args = args,
                      .exchanges = {{.target = "/api/v1/connections", .reply = json_reply(200, c.reply)}},
                      .out = json ? to_json_pretty(Json::parse(c.reply)) + "\n" : c.table});
    }
  }
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
