/*
 * Checks the connection commands inside the test process, in two layers. The first hands JSON
 * replies straight to the printers and compares the text, using one list of cases for table mode,
 * JSON mode and odd reply shapes. The second runs a command line of the family against a fake
 * server whose replies are queued in the order they will be asked for, then compares the requests,
 * bodies, output and error. Expected run blocks are built with format_connection_run, so these
 * tests fix where a run is shown and not how its block is laid out.
 */
#include <gtest/gtest.h>

#include "commands/connection/connection_render.h"
#include "commands/connection/shared/connection_run_text.h"
#include "commands/framework/command_context.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/family_line.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"

namespace wick {
namespace {

// The block shared by the cases with a full connection. Their replies list "tables" before
// "instance" in the config, and the text here has them sorted, as the JSON printer writes them.
const char* const kConnectionShowBlock =
    "connection: cmdb\n"
    "kind:       servicenow\n"
    "config:     {\"instance\":\"acme\",\"tables\":[\"cmdb_ci\"]}\n"
    "credential: set\n"
    "label keys: env,team\n"
    "limits:     {\"max_hosts\":50}\n"
    "enabled:    yes\n";

// Made by the same function the printer calls, so a change to the run block's layout does not
// break the show cases.
const std::string kHeldRun = format_connection_run(Json::parse(R"({"id": "r3", "state": "held"})"));

// A case is a name, a printer, the reply it gets and the table text expected. The runs case gives
// its second run "hosts": 99 but no effect, and a dash is expected: the column is taken from the
// effect alone. The bare connection shows the three marks for what is absent: a dash for plain
// fields, null for the JSON fields and an en dash for the credential. In the last case held_run is
// the text "r3", which is not an object and so counts as no held run.
std::vector<GoldenCase> connection_render_cases() {
  return {
      {"connection runs: hosts and agents from the effect", rows_renderer(connection_run_headers(), connection_run_row),
       R"({"items": [
            {"id": "run-2", "trigger": "schedule", "state": "applied", "exceeded": ["hosts"],
             "created_at": "2024-05-01T12:34:56.789+02:00",
             "effect": {"hosts_changed": 4, "agents_changed": 7}},
            {"id": "run-1", "trigger": "manual", "state": "failed", "hosts": 99}]})",
       "ID     TRIGGER   STATE    HOSTS  AGENTS  EXCEEDED  CREATED\n"
       "run-2  schedule  applied  4      7       hosts     2024-05-01T12:34:56Z\n"
       "run-1  manual    failed   -      -       -         -\n"},
      {"connection show without runs: en dash for an unset credential, null for absent JSON", render_connection,
       R"({"name": "lab", "credential_set": false})",
       "connection: lab\n"
       "kind:       -\n"
       "config:     null\n"
       "credential: \u2013\n"
       "label keys: -\n"
       "limits:     null\n"
       "enabled:    -\n"},
      {"connection show: a last run that is the held run is shown once", render_connection,
       R"({"name": "cmdb", "kind": "servicenow", "config": {"tables": ["cmdb_ci"], "instance": "acme"},
           "credential_set": true, "label_keys": ["env", "team"], "limits": {"max_hosts": 50},
           "enabled": true, "held_run": {"id": "r3", "state": "held"},
           "last_run": {"id": "r3", "state": "held"}})",
       std::string(kConnectionShowBlock) + "\nheld run:\n" + kHeldRun},
      {"connection show: held run first, then another last run", render_connection,
       R"({"name": "cmdb", "kind": "servicenow", "config": {"tables": ["cmdb_ci"], "instance": "acme"},
           "credential_set": true, "label_keys": ["env", "team"], "limits": {"max_hosts": 50},
           "enabled": true, "held_run": {"id": "r3", "state": "held"},
           "last_run": {"id": "r2", "state": "applied"}})",
       std::string(kConnectionShowBlock) + "\nheld run:\n" + kHeldRun + "\nlast run:\n" +
           format_connection_run(Json::parse(R"({"id": "r2", "state": "applied"})"))},
      // Both ids read as null: the last run counts as the (absent) held run.
      {"connection show: a last run without id and no held run is not shown", render_connection,
       R"({"name": "cmdb", "kind": "servicenow", "config": {"tables": ["cmdb_ci"], "instance": "acme"},
           "credential_set": true, "label_keys": ["env", "team"], "limits": {"max_hosts": 50},
           "enabled": true, "held_run": "r3", "last_run": {"state": "failed"}})",
       kConnectionShowBlock},
  };
}

TEST(ConnectionRender, TableTexts) { expect_table_texts(connection_render_cases()); }
// Guards the rule that derived members stay on a copy: adding "hosts" or "last" to the reply
// itself would change the JSON printed here.
TEST(ConnectionRender, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(connection_render_cases()); }
TEST(ConnectionRender, AnyReplyShapeRenders) { expect_any_shape_renders(connection_render_cases()); }

// The linked stack and the discovery preview have no table form.
TEST(RenderDocument, PrettyJsonInBothModes) {
  // The accented letter must come out as it went in, not as an escape, and the members are sorted,
  // so "n" moves ahead of "stack".
  const Json reply = Json::parse(R"({"stack": {"slug": "acme", "urls": ["https://a.example/é"]}, "n": 1})");
  for (const bool json : {false, true}) {
    const RenderRun run = run_renderer(render_document, reply, json);
    EXPECT_TRUE(run.status.ok());
    EXPECT_EQ(run.out,
              "{\n"
              "  \"n\": 1,\n"
              "  \"stack\": {\n"
              "    \"slug\": \"acme\",\n"
              "    \"urls\": [\n"
              "      \"https://a.example/é\"\n"
              "    ]\n"
              "  }\n"
              "}\n");
  }
}

// The kind is what the progress line on standard error begins with: "connection run running".
constexpr const char* kStarted = R"({"id":"op-1","kind":"connection run","state":"running"})";
// Serves both as the answer to a poll and as the POST's own answer, where it makes polling
// needless.
constexpr const char* kSucceeded = R"({"id":"op-1","kind":"connection run","state":"succeeded"})";
constexpr const char* kFailed = R"({"id":"op-1","kind":"connection run","state":"failed"})";

// The order matters: the newest run is asked for after the operation has ended, since before that
// it could be an earlier run. The space in the name is encoded in both connection paths.
const std::vector<std::string> kWaited = {"POST /api/v1/connections/ldap%20main/run", "GET /api/v1/operations/op-1",
                                          "GET /api/v1/connections/ldap%20main/runs?limit=1"};

// The status says whether the run needs attention: a failed operation wins
// over the run's own state, and a held run is not an error.
TEST(ConnectionCommand, RunWaitsThenShowsTheNewestRun) {
  // Replies are used up in order, so a row's list mirrors its requests: start, poll, newest run.
  // The first item is taken as the newest, which is why "r1" is shown and "r0" is not. A failed
  // operation gives 3 even when the run reads "applied", and also when there is no run at all. A
  // missing run is handled as JSON null: a block of dashes in table mode, "null" in JSON mode.
  // Whether to poll depends on the operation's state and not on the HTTP status, and a reply
  // without an id stops the command after the POST.
  const std::vector<FamilyCase> cases = {
      {.name = "succeeded, applied run",
       .args = {"run", "ldap main"},
       .replies = {{202, kStarted},
                   {200, kSucceeded},
                   {200, R"({"items":[{"id":"r1","state":"applied"},{"id":"r0"}]})"}},
       .requests = kWaited,
       .bodies = {"{}"},
       .out = format_connection_run(Json{{"id", "r1"}, {"state", "applied"}}),
       .err = "connection run running\n"},
      {.name = "succeeded, held run",
       .args = {"run", "ldap main"},
       .replies = {{202, kStarted}, {200, kSucceeded}, {200, R"({"items":[{"id":"r2","state":"held"}]})"}},
       .requests = kWaited,
       .bodies = {"{}"},
       .out = "{\n  \"id\": \"r2\",\n  \"state\": \"held\"\n}\n",
       .err = "connection run running\n",
       .status = 3,
       .json = true},
      {.name = "a failed operation is 3 whatever the run",
       .args = {"run", "ldap main"},
       .replies = {{202, kStarted}, {200, kFailed}, {200, R"({"items":[{"id":"r3","state":"applied"}]})"}},
       .requests = kWaited,
       .bodies = {"{}"},
       .out = "{\n  \"id\": \"r3\",\n  \"state\": \"applied\"\n}\n",
       .err = "connection run running\n",
       .status = 3,
       .json = true},
      {.name = "no runs: a block of dashes",
       .args = {"run", "ldap main"},
       .replies = {{202, kStarted}, {200, kSucceeded}, {200, R"({"items":[]})"}},
       .requests = kWaited,
       .bodies = {"{}"},
       .out = format_connection_run(Json()),
       .err = "connection run running\n"},
      {.name = "no runs in JSON mode: null",
       .args = {"run", "ldap main"},
       .replies = {{202, kStarted}, {200, kSucceeded}, {200, R"({"next_cursor":null})"}},
       .requests = kWaited,
       .bodies = {"{}"},
       .out = "null\n",
       .err = "connection run running\n",
       .json = true},
      {.name = "a failed operation with no runs",
       .args = {"run", "ldap main"},
       .replies = {{202, kStarted}, {200, kFailed}, {200, R"({"items":[]})"}},
       .requests = kWaited,
       .bodies = {"{}"},
       .out = "null\n",
       .err = "connection run running\n",
       .status = 3,
       .json = true},
      {.name = "an operation already final costs no poll, whatever its status code",
       .args = {"run", "c"},
       .replies = {{200, kSucceeded}, {200, R"({"items":[{"id":"r4","state":"applied"}]})"}},
       .requests = {"POST /api/v1/connections/c/run", "GET /api/v1/connections/c/runs?limit=1"},
       .bodies = {"{}"},
       .out = "{\n  \"id\": \"r4\",\n  \"state\": \"applied\"\n}\n",
       .json = true},
      {.name = "a reply with no id",
       .args = {"run", "c"},
       .replies = {{200, R"({"state":"running"})"}},
       .requests = {"POST /api/v1/connections/c/run"},
       .bodies = {"{}"},
       .error = R"(no operation id in {"state":"running"})"},
  };
  for (const FamilyCase& c : cases) check_family_case("connection", c);
}

// Without waiting, the command ends after the POST: the operation is not polled and no run is
// fetched, so the outcome is not known when it returns.
TEST(ConnectionCommand, RunWithoutWaitingPrintsOnlyTheId) {
  struct Case {
    const char* name;
    const char* reply;
    bool json;
    std::string out;
  };
  // Table mode prints the bare id, easy to pass on to another command, and JSON mode prints the
  // whole reply. A reply without an id gives an empty line here, whereas the waiting path reports
  // it as an error, since it needs the id to poll.
  const std::vector<Case> cases = {
      {"the operation id", kStarted, false, "op-1\n"},
      {"no id: an empty line", R"({"state":"running"})", false, "\n"},
      {"JSON mode: the reply", R"({"id":"op-1"})", true, "{\n  \"id\": \"op-1\"\n}\n"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // Set on the context directly, because the line run below begins at the family's own
    // subcommand and carries no global options.
    f.ctx.no_wait = true;
    f.ctx.json = c.json;
    f.fake->reply(202, c.reply);
    auto result = run_family_line(f.ctx, "connection", {"run", "c"});
    ASSERT_TRUE(result) << c.name;
    // The status is 0 even though the operation still reads "running": the start was accepted, and
    // nothing has been learned yet that needs attention.
    EXPECT_EQ(*result, 0) << c.name;
    EXPECT_EQ(f.requests(), std::vector<std::string>{"POST /api/v1/connections/c/run"}) << c.name;
    EXPECT_EQ(f.out.text(), c.out) << c.name;
  }
}

TEST(ConnectionCommand, ConnectionsAndRuns) {
  // Names and ids are encoded as a single path segment: "a/b c?" becomes a%2Fb%20c%3F, so its
  // slash cannot add a segment and its question mark cannot start a query. Delete and discard name
  // what was typed and not what the reply says, as the row with the id "other" shows. Apply and
  // discard send an empty JSON object as their body. A refused request is returned as an error,
  // with nothing on standard output.
  const std::vector<FamilyCase> cases = {
      {.name = "list: one GET without a query",
       .args = {"list"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/connections"},
       .out = "NAME  KIND  KEYS  ENABLED  LAST RUN  HELD\n"},
      {.name = "show encodes the connection as one segment",
       .args = {"show", "a/b c?"},
       .replies = {{200, R"({"name":"x"})"}},
       .requests = {"GET /api/v1/connections/a%2Fb%20c%3F"},
       .out = "{\n  \"name\": \"x\"\n}\n",
       .json = true},
      {.name = "runs",
       .args = {"runs", "c"},
       .replies = {{200, R"({"items":[]})"}},
       .requests = {"GET /api/v1/connections/c/runs"},
       .out = "ID  TRIGGER  STATE  HOSTS  AGENTS  EXCEEDED  CREATED\n"},
      {.name = "delete names the connection as typed",
       .args = {"delete", "ldap main"},
       .replies = {{200, R"({"deleted":1})"}},
       .requests = {"DELETE /api/v1/connections/ldap%20main"},
       .out = "deleted connection ldap main\n"},
      {.name = "delete in JSON mode prints ok whatever the server sent",
       .args = {"delete", "c"},
       .replies = {{200, R"({"deleted":1})"}},
       .requests = {"DELETE /api/v1/connections/c"},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
      {.name = "apply shows the run",
       .args = {"apply", "c", "r 1"},
       .replies = {{200, R"({"id":"r 1","state":"applied"})"}},
       .requests = {"POST /api/v1/connections/c/runs/r%201/apply"},
       .bodies = {"{}"},
       .out = "{\n  \"id\": \"r 1\",\n  \"state\": \"applied\"\n}\n",
       .json = true},
      {.name = "discard names the run as typed",
       .args = {"discard", "c", "r/1"},
       .replies = {{200, R"({"id":"other"})"}},
       .requests = {"POST /api/v1/connections/c/runs/r%2F1/discard"},
       .bodies = {"{}"},
       .out = "discarded run r/1\n"},
      {.name = "a refused request prints nothing",
       .args = {"discard", "c", "r"},
       .replies = {{409, R"({"detail":"not held"})"}},
       .requests = {"POST /api/v1/connections/c/runs/r/discard"},
       .bodies = {"{}"},
       .error = "409 not held"},
  };
  for (const FamilyCase& c : cases) check_family_case("connection", c);
}

TEST(ConnectionCommand, CloudExportBody) {
  // The body has the same seven members whatever was typed: an option left out is sent as null or
  // as an empty list or object, apart from min_assurance, which falls back to "low".
  const std::string base = R"({"change_set_id":null,"inputs":[],"labels":{},"layer_path":"edge","measurements":[],)"
                           R"("min_assurance":"low","signal":"logs"})";
  struct Case {
    const char* name;
    // Added after the fixed part of the command line, so these options follow the positional
    // arguments.
    std::vector<std::string> extra;
    std::string body;
    std::string error;
  };
  // Labels are applied from left to right: a=1=2 first stores "1=2" under "a", and a=3 then
  // replaces it with "3". "=x" is accepted with an empty key, and "b=" with an empty value; only a
  // text with no "=" at all is refused. Inputs keep the order typed, so "z" stays ahead of "a".
  const std::vector<Case> cases = {
      {"the bare command: seven members", {}, base, ""},
      {"labels split at the first '=', later key wins, empty key kept",
       {"--label", "a=1=2", "--label", "=x", "--label", "a=3", "--label", "b="},
       R"({"change_set_id":null,"inputs":[],"labels":{"":"x","a":"3","b":""},"layer_path":"edge",)"
       R"("measurements":[],"min_assurance":"low","signal":"logs"})",
       ""},
      {"lists in command-line order",
       {"--input", "z", "--input", "a", "--measurement", "cpu", "--measurement", "mem", "--change-set", "cs 1",
        "--min-assurance", "high"},
       R"({"change_set_id":"cs 1","inputs":["z","a"],"labels":{},"layer_path":"edge",)"
       R"("measurements":["cpu","mem"],"min_assurance":"high","signal":"logs"})",
       ""},
      {"a label without '=' sends nothing",
       {"--label", "a=1", "--label", "oops"},
       "",
       "--label oops: expected KEY=VALUE"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // Queued for the refused case too, so that a request sent by mistake would be answered and
    // then caught by the check that none was made.
    f.fake->reply(200, R"({"step":"writer","secret":"s","change_set_id":"cs"})");
    std::vector<std::string> args = {"cloud-export", "c 1", "edge", "logs"};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    auto result = run_family_line(f.ctx, "connection", args);
    if (!c.error.empty()) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().to_string(), c.error) << c.name;
      // The labels are checked before anything is sent: the valid a=1 ahead of the bad one does
      // not lead to a partial request.
      EXPECT_TRUE(f.requests().empty()) << c.name;
      continue;
    }
    // Must hold before the lines below read the first sent request, which would not exist after a
    // failure.
    ASSERT_TRUE(result) << c.name << ": " << result.error().to_string();
    EXPECT_EQ(f.requests(), std::vector<std::string>{"POST /api/v1/connections/c%201/grafana-cloud/export"});
    // Parsing and dumping again gives sorted members without spaces, so the comparison does not
    // depend on how the body was laid out when sent.
    EXPECT_EQ(parse_json(*f.fake->sent()[0].body)->dump(), c.body) << c.name;
  }
}

// The body expected for export_args below, which has no options; the rows that use it differ in
// the reply alone.
constexpr const char* kMetricsBody = R"({"change_set_id":null,"inputs":[],"labels":{},"layer_path":"edge",)"
                                     R"("measurements":[],"min_assurance":"low","signal":"metrics"})";

TEST(ConnectionCommand, CloudReplies) {
  const std::string path = "POST /api/v1/connections/c/grafana-cloud/export";
  const std::vector<std::string> export_args = {"cloud-export", "c", "edge", "metrics"};
  // The reply's step chooses the wording. "writer" names the secret and ignores a route sent along
  // with it; any other step, or none, names the route, so a reply with just a secret still prints
  // "Route -". An empty 204 reply counts as success and becomes {"ok": true} in JSON mode. Manage
  // prints the action that was typed and takes nothing from the reply's members.
  const std::vector<FamilyCase> cases = {
      {.name = "writer step",
       .args = export_args,
       .replies = {{200, R"({"step":"writer","secret":"edge-writer","route":"r","change_set_id":"cs-9"})"}},
       .requests = {path},
       .bodies = {kMetricsBody},
       .out = "drafted the writer Secret edge-writer in change set cs-9; merge it, then run cloud-export again "
              "for the next step\n"},
      {.name = "any other step is the Route, dashes for absent members",
       .args = export_args,
       .replies = {{200, R"({"secret":"edge-writer"})"}},
       .requests = {path},
       .bodies = {kMetricsBody},
       .out = "drafted the Route - in change set -; merge it, then run cloud-export again for the next step\n"},
      {.name = "writer step without a secret",
       .args = export_args,
       .replies = {{200, R"({"step":"writer","route":"r"})"}},
       .requests = {path},
       .bodies = {kMetricsBody},
       .out = "drafted the writer Secret - in change set -; merge it, then run cloud-export again for the next "
              "step\n"},
      {.name = "export in JSON mode with an empty reply",
       .args = export_args,
       .replies = {{204, ""}},
       .requests = {path},
       .bodies = {kMetricsBody},
       .out = "{\n  \"ok\": true\n}\n",
       .json = true},
      {.name = "manage sends the action",
       .args = {"cloud-manage", "c", "renew"},
       .replies = {{200, R"({"renewed":true})"}},
       .requests = {"POST /api/v1/connections/c/grafana-cloud/manage"},
       .bodies = {R"({"action":"renew"})"},
       .out = "renew: done\n"},
      {.name = "setup prints pretty JSON in table mode",
       .args = {"cloud-setup", "c"},
       .replies = {{200, R"({"stack":"s"})"}},
       .requests = {"GET /api/v1/connections/c/grafana-cloud"},
       .out = "{\n  \"stack\": \"s\"\n}\n"},
  };
  for (const FamilyCase& c : cases) check_family_case("connection", c);
}

// Reads the request document from standard input, which has to hold one complete JSON document and
// nothing after it but white space.
TEST(ConnectionCommand, CloudDiscoverFromStandardInput) {
  struct Case {
    const char* name;
    std::string input;
    bool sent;
  };
  // The refused inputs fail for different reasons, being empty, cut short or followed by more
  // text, yet share one message that says what was expected instead of giving the parser's own
  // detail.
  const std::vector<Case> cases = {
      {"a document with white space after it", "{\"cap\": 1}\n\n", true},
      {"empty input", "", false},
      {"a syntax error", "{\"cap\": ", false},
      {"text after the document", "{} x", false},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    MemoryReader in(c.input);
    // A context of its own, since the input differs per case. It shares the fixture's client and
    // output buffers, so the requests and texts can still be read from the fixture afterwards.
    CommandContext ctx{.cwd = ".",
                       .cache_dir = "cache",
                       .poll_interval = f.ctx.poll_interval,
                       .client = f.fake,
                       .stdout = f.out,
                       .stderr = f.err,
                       .stdin = in};
    f.fake->reply(200, R"({"endpoints":[]})");
    auto result = run_family_line(ctx, "connection", {"cloud-discover", "-"});
    if (!c.sent) {
      ASSERT_FALSE(result) << c.name;
      EXPECT_EQ(result.error().to_string(), "expected Cloud discovery JSON on stdin") << c.name;
      // The whole input is parsed before the request is made, so bad input does not reach the
      // server.
      EXPECT_TRUE(f.requests().empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(f.requests(), std::vector<std::string>{"POST /api/v1/connections/grafana-cloud/discover"});
    // The document is parsed and written again, not passed through: the space after the colon and
    // the trailing line breaks are gone.
    EXPECT_EQ(*f.fake->sent()[0].body, R"({"cap":1})");
    EXPECT_EQ(f.out.text(), "{\n  \"endpoints\": []\n}\n");
    EXPECT_TRUE(f.err.text().empty()) << "no prompt";
  }
}

}  // namespace
}  // namespace wick
