// A 2xx reply the program cannot read (a proxy's sign-in page, a body cut
// short, JSON of another shape than the command reads) is reported as such:
// it never prints as an empty table or a block of dashes, never passes for
// a clean or a failed run, and never leads to a further request. JSON mode
// reads a reply as table mode does, so that one reply never ends with
// another status in the one mode than in the other; a write the server
// accepted is confirmed in both, whatever its body.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "api/http_message.h"
#include "api/testing/scenario.h"
#include "cli/testing/command_conversations.h"
#include "cli/testing/in_process_command.h"
#include "commands/testing/preview_fixtures.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// What a sign-in proxy in front of the server answers to any request.
ScriptedReply proxy_page() {
  return ScriptedReply{
      .status = 200, .headers = {{"content-type", "text/html"}}, .body = "<html><body>Sign in</body></html>"};
}

std::string not_an_object(const std::string& request) {
  return "error: the reply to " + request + " is not a JSON object\n";
}

std::string not_json(const std::string& request) { return "error: the reply to " + request + " is not JSON\n"; }

// Replies a command prints: in table mode they are read by their members.
TEST(UnreadableReplyScenario, ShownAsTablesAndBlocks) {
  struct Case {
    std::vector<std::string> args;
    std::string target;
    ScriptedReply reply;
    std::vector<Exchange> before = {};  // the lookups the command makes first
  };
  const Exchange web_host = {.target = "/api/v1/hosts/web",
                             .reply = json_reply(200, R"({"agents":[{"id":"a1","kind":"telegraf"}]})")};
  const Case cases[] = {
      {{"token", "list"}, "/api/v1/tokens", proxy_page()},
      {{"releases"}, "/api/v1/releases", json_reply(200, R"({"items":[{"agent_kind":"tele)")},
      {{"placements"}, "/api/v1/placements", json_reply(200, "[]")},
      {{"connector", "workloads"}, "/api/v1/workloads", proxy_page()},
      {{"journey", "explore", "runners"}, "/api/v1/explore-runners", json_reply(200, R"("busy")")},
      {{"connection", "runs", "ldap"}, "/api/v1/connections/ldap/runs", proxy_page()},
      {{"inventory", "records", "ldap"}, "/api/v1/connections/ldap/records", json_reply(200, "7")},
      {{"tenant", "show"}, "/api/v1/tenant", json_reply(200, "[]")},
      {{"rollout", "show", "5"}, "/api/v1/rollouts/5", proxy_page()},
      {{"secret", "show", "db"}, "/api/v1/secrets/db", json_reply(200, "")},
      {{"agent", "config", "web"}, "/api/v1/agents/a1/config?which=desired", proxy_page(), {web_host}},
  };
  std::vector<Scenario> rows;
  for (const Case& c : cases) {
    std::vector<Exchange> exchanges = c.before;
    exchanges.push_back({.target = c.target, .reply = c.reply});
    rows.push_back({.name = c.target + ": " + c.reply.body,
                    .args = c.args,
                    .exchanges = exchanges,
                    .err = not_an_object("GET " + c.target),
                    .status = 1});
  }
  rows.push_back(
      {.name = "the second of two replies shown together",
       .args = {"host", "show", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, R"({"name":"web"})")},
                     {.target = "/api/v1/spec/revisions/latest/files?matches_host=web", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/spec/revisions/latest/files?matches_host=web"),
       .status = 1});
  run_scenarios(rows);
}

// JSON mode reads a reply as table mode does: one the command cannot read
// fails there too, with the same message and status, instead of printing
// as a JSON string of a page's text or as a value the table could not show.
TEST(UnreadableReplyScenario, ShownInJsonMode) {
  run_scenarios({
      {.name = "a proxy's page",
       .args = {"-o", "json", "token", "list"},
       .exchanges = {{.target = "/api/v1/tokens", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/tokens"),
       .status = 1},
      {.name = "a body cut short",
       .args = {"-o", "json", "connector", "workloads"},
       .exchanges = {{.target = "/api/v1/workloads", .reply = json_reply(200, R"({"items":[{"name":"w")")}},
       .err = not_an_object("GET /api/v1/workloads"),
       .status = 1},
      {.name = "an empty body",
       .args = {"-o", "json", "tenant", "show"},
       .exchanges = {{.target = "/api/v1/tenant", .reply = json_reply(200, "")}},
       .err = not_an_object("GET /api/v1/tenant"),
       .status = 1},
      {.name = "a list where an object is read",
       .args = {"-o", "json", "releases"},
       .exchanges = {{.target = "/api/v1/releases", .reply = json_reply(200, "[]")}},
       .err = not_an_object("GET /api/v1/releases"),
       .status = 1},
      {.name = "a JSON string where an object is read",
       .args = {"-o", "json", "secret", "show", "db"},
       .exchanges = {{.target = "/api/v1/secrets/db", .reply = json_reply(200, R"("busy")")}},
       .err = not_an_object("GET /api/v1/secrets/db"),
       .status = 1},
      {.name = "a document printed as it came is any JSON value",
       .args = {"-o", "json", "connection", "cloud-setup", "c"},
       .exchanges = {{.target = "/api/v1/connections/c/grafana-cloud", .reply = json_reply(200, "[]")}},
       .out = "[]\n"},
      {.name = "but no text that is not JSON",
       .args = {"-o", "json", "connection", "cloud-setup", "c"},
       .exchanges = {{.target = "/api/v1/connections/c/grafana-cloud", .reply = proxy_page()}},
       .err = not_json("GET /api/v1/connections/c/grafana-cloud"),
       .status = 1},
  });
}

// A write the server accepted is done, whatever the body of its 2xx reply:
// the confirmation says "-" for what the reply does not give, or what the
// command line said, and JSON mode prints the body as it reads (a text as
// a JSON string).
TEST(UnreadableReplyScenario, WritesConfirmedWhateverTheirReply) {
  run_scenarios({
      {.name = "zone create: a page gives no members",
       .args = {"zone", "create", "10.0.0.0/8", "site=lab"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/network-zones",
                      .json_body = R"({"cidr":"10.0.0.0/8","labels":{"site":"lab"}})",
                      .reply = proxy_page()}},
       .out = "created zone - (-)\n"},
      {.name = "rollout start: the kind and revision asked for",
       .args = {"rollout", "start", "telegraf", "--to", "4"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts",
                      .json_body = R"({"agent_kind":"telegraf","policy":null,"to_revision":4})",
                      .reply = json_reply(201, "[]")}},
       .out = "started RO-null (telegraf) rnull \u2192 r4\n"},
      {.name = "rollout pause, JSON mode: a text as a JSON string",
       .args = {"-o", "json", "rollout", "pause", "5"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/pause",
                      .json_body = R"({"reason":null})",
                      .reply = proxy_page()}},
       .out = "\"<html><body>Sign in</body></html>\"\n"},
      {.name = "assistant providers set: no items counted",
       .args = {"assistant", "providers", "set", "p.json"},
       .files = {{"p.json", "[]"}},
       .exchanges = {{.target = "/api/v1/assistant/providers", .reply = json_reply(200, R"({"items":[]})")},
                     {.method = "PUT",
                      .target = "/api/v1/assistant/providers",
                      .json_body = R"({"items":[]})",
                      .reply = proxy_page()}},
       .out = "set 0 provider(s)\n"},
      {.name = "a write answered without a body prints ok in JSON mode",
       .args = {"-o", "json", "zone", "create", "10.0.0.0/8", "site=lab"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/network-zones",
                      .json_body = R"({"cidr":"10.0.0.0/8","labels":{"site":"lab"}})",
                      .reply = json_reply(201, "")}},
       .out = "{\n  \"ok\": true\n}\n"},
      {.name = "zone delete does not read its reply",
       .args = {"zone", "delete", "z1"},
       .exchanges = {{.target = "/api/v1/network-zones",
                      .reply = json_reply(200, R"({"items":[{"cidr":"z1","id":"z1"}]})")},
                     {.method = "DELETE", .target = "/api/v1/network-zones/z1", .reply = proxy_page()}},
       .out = "deleted zone z1\n"},
  });
}

// Replies a command's exit status is read from: an unreadable one is
// neither a pass nor a failed check, and is said to be unreadable.
TEST(UnreadableReplyScenario, StatusReadFromTheReply) {
  run_scenarios({
      {.name = "validate: not 3 without a word",
       .args = {"validate"},
       .files = preview_working_copy(),
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/preview/validate",
                      .json_body = std::string("{") + kOverlay + R"(,"levels":["syntax","spec","schema"]})",
                      .reply = proxy_page()}},
       .err = not_an_object("POST /api/v1/preview/validate"),
       .status = 1},
      {.name = "journey run, JSON mode: a list is no run",
       .args = {"-o", "json", "journey", "run", "login"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/journeys/login/runs",
                      .json_body = "{}",
                      .reply = json_reply(200, "[]")}},
       .err = not_an_object("POST /api/v1/journeys/login/runs"),
       .status = 1},
      {.name = "journey explore do: not 3 without a word",
       .args = {"journey", "explore", "do", "x()", "--session", "s1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/explore-sessions/s1/do",
                      .json_body = R"j({"screenshot":false,"script":"x()"})j",
                      .reply = proxy_page()}},
       .err = not_an_object("POST /api/v1/explore-sessions/s1/do"),
       .status = 1},
      {.name = "agent live: not 3 without a word",
       .args = {"agent", "live", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web",
                      .reply = json_reply(200, R"({"agents":[{"id":"a1","kind":"vector"}]})")},
                     {.target = "/api/v1/agents/a1/live", .reply = json_reply(200, R"("done")")}},
       .err = not_an_object("GET /api/v1/agents/a1/live"),
       .status = 1},
      {.name = "connection run: the newest run cannot be read, so it may be held",
       .args = {"connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .json_body = "{}",
                      .reply = json_reply(202, R"({"id":"op-1","state":"succeeded"})")},
                     {.target = "/api/v1/connections/ldap/runs?limit=1", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/connections/ldap/runs?limit=1"),
       .status = 1},
      {.name = "inventory push: a list is no run",
       .args = {"inventory", "push", "c", "r.csv"},
       .files = {{"r.csv", "k\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/push",
                      .raw_body = "k\n",
                      .reply = json_reply(200, "[]")}},
       .err = not_an_object("POST /api/v1/connections/c/push"),
       .status = 1},
      {.name = "usage show: no 'collects no usage' from a page",
       .args = {"usage", "show", "web"},
       .exchanges = {{.target = "/api/v1/agents/web", .reply = json_reply(200, R"({"id":"a1","host_name":"web"})")},
                     {.target = "/api/v1/agents/a1/config", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/agents/a1/config"),
       .status = 1},
      {.name = "platform catalog import: a 202 that is no object cannot be followed",
       .args = {"platform", "catalog", "import", "b.bundle"},
       .files = {{"b.bundle", "x"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = "x",
                      .reply = json_reply(202, R"(["op-1"])")}},
       .err = "error: the reply to POST /api/v1/platform/catalog/bundles is not a JSON object: the operation it "
              "started cannot be followed\n",
       .status = 1},
  });
}

// Replies a further request, or the working copy, is made from: nothing is
// sent or kept on a guess.
TEST(UnreadableReplyScenario, RepliesActedOn) {
  run_scenarios({
      {.name = "changeset list --mine: not everyone's change sets",
       .args = {"changeset", "list", "--mine"},
       .exchanges = {{.target = "/api/v1/me", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/me"),
       .status = 1},
      {.name = "changeset merge: no merge without the digest",
       .args = {"changeset", "merge", "12"},
       .exchanges = {{.target = "/api/v1/change-sets/12", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/change-sets/12"),
       .status = 1},
      {.name = "changeset review: no review without the digest",
       .args = {"changeset", "review", "12", "approve"},
       .exchanges = {{.target = "/api/v1/change-sets/12", .reply = json_reply(200, R"(["d1"])")}},
       .err = not_an_object("GET /api/v1/change-sets/12"),
       .status = 1},
      {.name = "rebase: a recorded change set is neither kept nor dropped on a guess",
       .args = {"rebase"},
       .files = {{".glimmerwick/base.json",
                  "{\"revision\": 4, \"change_set\": {\"id\": \"c1\", \"number\": 2, \"state\": \"open\"}}\n"}},
       .exchanges = {{.target = "/api/v1/spec/revisions/latest", .reply = json_reply(200, R"({"revision":4})")},
                     {.target = "/api/v1/change-sets/c1", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/change-sets/c1"),
       .status = 1},
      {.name = "restore: a working file is not removed on a reply that says nothing of the revision",
       .args = {"restore", "--revision", "2", "layers/a.toml"},
       .files = preview_working_copy(),
       .exchanges = {{.target = "/api/v1/spec/revisions/2/files?path=layers%2Fa.toml",
                      .reply = json_reply(404, R"({"title":"Not Found"})")},
                     {.target = "/api/v1/spec/revisions/2", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/spec/revisions/2"),
       .status = 1,
       .check_dir = [](const std::filesystem::path& dir) { EXPECT_EQ(read_test_file(dir / "layers/a.toml"), "y\n"); }},
  });
}

// The lookups that turn a name into an id say the reply was unreadable,
// not that nothing matched.
TEST(UnreadableReplyScenario, Lookups) {
  run_scenarios({
      {.name = "the host's agents",
       .args = {"agent", "show", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/hosts/web"),
       .status = 1},
      {.name = "the host's agents for a preview",
       .args = {"render", "web"},
       .files = preview_working_copy(),
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/hosts/web"),
       .status = 1},
      {.name = "a one-page collection",
       .args = {"zone", "delete", "10.0.0.0/8"},
       .exchanges = {{.target = "/api/v1/network-zones", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/network-zones"),
       .status = 1},
      {.name = "the open exploration sessions",
       .args = {"journey", "explore", "stop"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/explore-sessions"),
       .status = 1},
  });
}

// A poll that cannot be read ends the wait, instead of polling forever.
TEST(UnreadableReplyScenario, Polls) {
  run_scenarios({
      {.name = "rollout wait",
       .args = {"rollout", "wait", "5"},
       .exchanges = {{.target = "/api/v1/rollouts/5", .reply = proxy_page()}},
       .err = not_an_object("GET /api/v1/rollouts/5"),
       .status = 1},
      {.name = "an operation",
       .args = {"changeset", "validate", "12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets/12/validate",
                      .json_body = "{}",
                      .reply = json_reply(202, R"({"id":"op1","kind":"validate","state":"running"})")},
                     {.target = "/api/v1/operations/op1", .reply = proxy_page()}},
       .err = "validate running\n" + not_an_object("GET /api/v1/operations/op1"),
       .status = 1},
      {.name = "an operation whose poll has no state",
       .args = {"changeset", "validate", "12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets/12/validate",
                      .json_body = "{}",
                      .reply = json_reply(202, R"({"id":"op1","kind":"validate","state":"running"})")},
                     {.target = "/api/v1/operations/op1", .reply = json_reply(200, R"({"id":"op1","progress":0.5})")}},
       .err = "validate running\nerror: the reply to GET /api/v1/operations/op1 has no state\n",
       .status = 1},
  });
}

// A reply that a further request is made from must hold the id that request
// needs, a text that is not empty: without it the request would name the
// collection itself ("/taps/", "/explore-sessions/") or carry null where
// the id belongs. Nothing is sent from such a reply.
TEST(UnreadableReplyScenario, IdsForTheNextRequest) {
  const Exchange host_without_agent_id = {.target = "/api/v1/hosts/web",
                                          .reply = json_reply(200, R"({"name":"web","agents":[{"kind":"telegraf"}]})")};
  run_scenarios({
      {.name = "changeset list --mine: not everyone's change sets",
       .args = {"changeset", "list", "--mine"},
       .exchanges = {{.target = "/api/v1/me", .reply = json_reply(200, R"({"display_name":"Ann"})")}},
       .err = "error: the reply to GET /api/v1/me has no id\n",
       .status = 1},
      {.name = "changeset list --mine: an empty id is none",
       .args = {"changeset", "list", "--mine"},
       .exchanges = {{.target = "/api/v1/me", .reply = json_reply(200, R"({"id":""})")}},
       .err = "error: the reply to GET /api/v1/me has no id\n",
       .status = 1},
      {.name = "changeset list --mine: an id that is a number is named as such",
       .args = {"changeset", "list", "--mine"},
       .exchanges = {{.target = "/api/v1/me", .reply = json_reply(200, R"({"id":7})")}},
       .err = "error: the reply to GET /api/v1/me has an id that is not text: 7\n",
       .status = 1},
      {.name = "changeset list --mine: a path step is no id",
       .args = {"changeset", "list", "--mine"},
       .exchanges = {{.target = "/api/v1/me", .reply = json_reply(200, R"({"id":".."})")}},
       .err = "error: the reply to GET /api/v1/me has the id \"..\", which names no object\n",
       .status = 1},
      {.name = "user disable: the member is there, without an id",
       .args = {"user", "disable", "bob"},
       .exchanges = {{.target = "/api/v1/users?q=bob&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"subject":"bob"}]})")}},
       .err = "error: the member \"bob\" has no id\n",
       .status = 1},
      {.name = "team delete: an id \".\" names the teams collection",
       .args = {"team", "delete", "ops"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":".","slug":"ops"}]})")}},
       .err = "error: no team \"ops\"\n",
       .status = 1},
      {.name = "agent tap: no poll of the taps collection",
       .args = {"agent", "tap", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web",
                      .reply = json_reply(200, R"({"name":"web","agents":[{"id":"a1","kind":"telegraf"}]})")},
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/taps",
                      .json_body =
                          R"({"inputs":[],"interval_ms":500,"limit":5,"max_events":null,"outputs":[],"seconds":10})",
                      .reply = json_reply(200, R"({"state":"queued"})")}},
       .err = "error: the reply to POST /api/v1/agents/a1/taps has no id\n",
       .status = 1},
      {.name = "journey explore do: no fragment posted to the sessions collection",
       .args = {"journey", "explore", "do", "x()"},
       .exchanges = {{.target = "/api/v1/explore-sessions",
                      .reply = json_reply(200, R"({"items":[{"start_url":"https://a.example"}]})")}},
       .err = "error: the reply to GET /api/v1/explore-sessions has an item without an id\n",
       .status = 1},
      {.name = "journey explore stop: the sessions collection is not deleted",
       .args = {"journey", "explore", "stop"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = json_reply(200, R"({"items":[{"id":""}]})")}},
       .err = "error: the reply to GET /api/v1/explore-sessions has an item without an id\n",
       .status = 1},
      {.name = "pin create --agent: no pin for agent null",
       .args = {"pin", "create", "--revision", "4", "--agent", "web", "--reason", "freeze"},
       .exchanges = {host_without_agent_id},
       .err = "error: the telegraf agent on web has no id\n",
       .status = 1},
      {.name = "render: no preview for agent null",
       .args = {"render", "web"},
       .files = preview_working_copy(),
       .exchanges = {host_without_agent_id},
       .err = "error: the telegraf agent on web has no id\n",
       .status = 1},
      {.name = "agent show: an empty id names the agents collection",
       .args = {"agent", "show", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web",
                      .reply = json_reply(200, R"({"name":"web","agents":[{"id":"","kind":"telegraf"}]})")}},
       .err = "error: the telegraf agent on web has no id\n",
       .status = 1},
      {.name = "team delete: an empty id names the teams collection",
       .args = {"team", "delete", "ops"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"","slug":"ops"}]})")}},
       .err = "error: no team \"ops\"\n",
       .status = 1},
      {.name = "platform catalog import: a 202 without an id cannot be followed",
       .args = {"platform", "catalog", "import", "b.bundle"},
       .files = {{"b.bundle", "x"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .raw_body = "x",
                      .reply = json_reply(202, R"({"kind":"import","state":"running"})")}},
       .err = "error: the reply to POST /api/v1/platform/catalog/bundles has no id: the operation it started cannot "
              "be followed\n",
       .status = 1},
  });
}

// What a run did: its outcome, the requests it sent and the files it left.
struct SweptRun {
  InProcessRun run;
  std::map<std::string, std::string> files;
};

SweptRun run_swept(const CommandConversation& c, const std::vector<std::string>& args,
                   const std::vector<ScriptedReply>& replies) {
  TempDir dir;
  for (const ScenarioFile& file : c.files) {
    std::filesystem::create_directories((dir.path() / file.path).parent_path());
    write_test_file(dir.path() / file.path, file.content);
  }
  SweptRun swept{run_in_process(args, replies, dir.path(), c.stdin_text), {}};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    swept.files[entry.path().lexically_relative(dir.path()).string()] = read_test_file(entry.path());
  }
  return swept;
}

// Whether `value` is `part` or holds it at some depth: JSON mode prints a
// reply as it came, alone or as a member of what it prints (`changeset
// show` prints the change set and its reviews in one object).
bool holds_value(const Json& value, const Json& part) {
  if (value == part) return true;
  if (!value.is_structured()) return false;
  for (const Json& inner : value) {
    if (holds_value(inner, part)) return true;
  }
  return false;
}

// Where the exit status of one reply may differ between table and JSON
// mode, and why. Keyed by the conversation's name; empty while no command
// needs one.
const std::map<std::string, std::string>& mode_status_exceptions() {
  static const std::map<std::string, std::string> kExceptions = {};
  return kExceptions;
}

// Every JSON reply of every command's conversation, in turn replaced by one
// the program cannot read as a read's reply (a proxy's page, a body cut
// short, a list, items that are an object, no body, a text), in table and
// in JSON mode. Each run ends with an error on standard error; or it did
// not read that reply at all (the same requests and bodies, the same
// output and files as with the readable reply); or it printed the JSON it
// was sent as it came; or that reply answers the write the conversation
// ends with (no GET, nothing sent after it), which the server accepted and
// the command confirms as the readable reply ends, with status 0 and a
// confirmation. And one reply never ends with another status in JSON mode
// than in table mode (but for the named exceptions). A command added later
// is held to the same.
TEST(UnreadableReplySweep, NoCommandTakesAnUnreadableReplyForARead) {
  struct Shape {
    const char* name;
    // The unreadable body made of the readable one; nullopt where the
    // shape does not apply.
    std::function<std::optional<std::string>(const std::string& readable)> body;
  };
  const Shape shapes[] = {
      {"a proxy's page", [](const std::string&) { return proxy_page().body; }},
      {"a body cut short", [](const std::string& readable) { return readable.substr(0, readable.size() / 2); }},
      {"a list", [](const std::string&) { return std::string("[]"); }},
      // An object iterates as its values, so it is the shape most easily
      // read as the list it stands for.
      {"items that are an object",
       [](const std::string& readable) -> std::optional<std::string> {
         std::optional<Json> reply = parse_json(readable);
         if (!reply || !reply->is_object() || !member_or_null(*reply, "items").is_array()) return std::nullopt;
         Json items = Json::object();
         for (const Json& item : (*reply)["items"]) items[std::to_string(items.size())] = item;
         (*reply)["items"] = std::move(items);
         return to_json_compact(*reply);
       }},
      {"no body", [](const std::string&) { return std::string(); }},
      {"a text", [](const std::string&) { return std::string("OK"); }},
  };
  std::size_t commands = 0;
  std::size_t variants = 0;
  std::size_t runs = 0;
  std::size_t excepted = 0;
  for (const CommandConversation& c : command_conversations()) {
    ++commands;
    std::vector<ScriptedReply> ordinary;
    for (const Exchange& e : c.exchanges) ordinary.push_back(e.reply);
    std::vector<std::string> json_args = c.args;
    json_args.insert(json_args.begin(), {"-o", "json"});
    const SweptRun readable[] = {run_swept(c, c.args, ordinary), run_swept(c, json_args, ordinary)};
    for (std::size_t i = 0; i < ordinary.size(); ++i) {
      const ScriptedReply& reply = ordinary[i];
      if (reply.status / 100 != 2 || find_header(reply.headers, "content-type") != "application/json") continue;
      const bool ends_with_write = c.exchanges[i].method != "GET" && i + 1 == ordinary.size();
      for (const Shape& shape : shapes) {
        std::optional<std::string> body = shape.body(reply.body);
        if (!body) continue;
        ++variants;
        std::vector<ScriptedReply> replies = ordinary;
        replies[i].body = *body;
        int statuses[2] = {0, 0};
        for (const bool json : {false, true}) {
          ++runs;
          const SweptRun& before = readable[json ? 1 : 0];
          const SweptRun swept = run_swept(c, json ? json_args : c.args, replies);
          statuses[json ? 1 : 0] = swept.run.status;
          const bool failed = swept.run.status != 0 && !swept.run.err.empty();
          const bool same_requests = swept.run.requests == before.run.requests && swept.run.bodies == before.run.bodies;
          const bool unread = same_requests && swept.run.out == before.run.out && swept.files == before.files;
          const std::optional<Json> sent = parse_json(*body);
          const std::optional<Json> printed = parse_json(swept.run.out);
          const bool printed_as_sent =
              sent && printed && (*printed == *sent || (sent->is_object() && holds_value(*printed, *sent)));
          const bool confirmed_write = ends_with_write && same_requests && before.run.status == 0 &&
                                       swept.run.status == 0 && !swept.run.out.empty();
          EXPECT_TRUE(failed || unread || printed_as_sent || confirmed_write)
              << c.name << (json ? " (JSON)" : "") << ", reply " << i + 1 << " as " << shape.name << ": status "
              << swept.run.status << "\nstandard output:\n"
              << swept.run.out << "standard error:\n"
              << swept.run.err;
        }
        if (statuses[0] == statuses[1]) continue;
        if (mode_status_exceptions().contains(c.name)) {
          ++excepted;
          continue;
        }
        ADD_FAILURE() << c.name << ", reply " << i + 1 << " as " << shape.name << ": status " << statuses[0]
                      << " in table mode, " << statuses[1] << " in JSON mode";
      }
    }
  }
  std::cout << "swept " << commands << " conversations, " << variants << " replies varied, " << runs << " runs, "
            << excepted << " excepted (" << mode_status_exceptions().size() << " commands named)\n";
}

// Every member named `id`, at any depth, removed (`empty` false) or made
// the empty text.
void change_ids(Json& value, bool empty) {
  if (value.is_object() && value.contains("id")) {
    if (empty) {
      value["id"] = "";
    } else {
      value.erase("id");
    }
  }
  if (!value.is_structured()) return;
  for (Json& inner : value) change_ids(inner, empty);
}

// Every JSON reply of every command's conversation, in turn without the ids
// it holds, or with each of them empty: whatever the command does with such
// a reply, it sends no request the readable reply would not have led to (no
// path ending in "/", no id sent as null), and it either goes on as with the
// readable reply or ends with an error.
TEST(UnreadableReplySweep, NoRequestIsMadeOfAnAbsentId) {
  for (const CommandConversation& c : command_conversations()) {
    std::vector<ScriptedReply> ordinary;
    for (const Exchange& e : c.exchanges) ordinary.push_back(e.reply);
    const SweptRun readable = run_swept(c, c.args, ordinary);
    for (std::size_t i = 0; i < ordinary.size(); ++i) {
      for (const bool empty : {false, true}) {
        std::optional<Json> reply = parse_json(ordinary[i].body);
        if (ordinary[i].status / 100 != 2 || !reply || !reply->is_structured()) continue;
        change_ids(*reply, empty);
        std::vector<ScriptedReply> replies = ordinary;
        replies[i].body = to_json_compact(*reply);
        if (replies[i].body == ordinary[i].body) continue;
        const SweptRun swept = run_swept(c, c.args, replies);
        const std::size_t sent = swept.run.requests.size();
        const bool within =
            sent <= readable.run.requests.size() &&
            std::equal(swept.run.requests.begin(), swept.run.requests.end(), readable.run.requests.begin()) &&
            std::equal(swept.run.bodies.begin(), swept.run.bodies.end(), readable.run.bodies.begin());
        const bool failed = swept.run.status != 0 && !swept.run.err.empty();
        EXPECT_TRUE(within && (failed || sent == readable.run.requests.size()))
            << c.name << ", reply " << i + 1 << (empty ? " with empty ids" : " without ids") << ": status "
            << swept.run.status << "\nrequests:\n"
            << ::testing::PrintToString(swept.run.requests) << "\nbodies:\n"
            << ::testing::PrintToString(swept.run.bodies) << "\nstandard error:\n"
            << swept.run.err;
      }
    }
  }
}

}  // namespace
}  // namespace wick
