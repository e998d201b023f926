// Exit status 3, "done, but the outcome needs attention, or a refusal": a
// row for each case the README lists, run end to end, and the README's list
// held to the rows, so that neither a case nor a row is left out.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "commands/testing/journey_testdata.h"
#include "commands/testing/preview_fixtures.h"
#include "commands/testing/revision_archive_reply.h"
#include "commands/testing/wasm_module_scenario.h"
#include "core/json.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Ties a scenario to the README's name for its command, so that one list serves both tests: the
// first runs the rows, the second compares the names.
struct ExitThreeCase {
  // The command as the README names it; empty for the refusals, which any
  // command gives.
  std::string documented;
  // The builders below leave its status alone; EveryListedCaseGivesIt sets it to 3 for every row.
  Scenario row;
};

// A GET answered with 200. The outcomes tested here are told by the reply's body, so this status
// serves all the GET rows that use it.
Exchange get(std::string target, std::string reply) {
  return {.target = std::move(target), .reply = json_reply(200, std::move(reply))};
}

// A POST with a JSON body. The caller passes a whole reply because the status varies: 201 for
// something created, 202 for an operation, 409 for a refusal. The pushes and the bundle import
// send a file's content instead and spell out their Exchange with raw_body.
Exchange post(std::string target, std::string body, ScriptedReply reply) {
  return {.method = "POST", .target = std::move(target), .json_body = std::move(body), .reply = std::move(reply)};
}

// One command stands in for all of them here, since the status of the reply decides and not the
// command. The name stays empty, which keeps these rows out of the comparison with the README.
std::vector<ExitThreeCase> refusals() {
  std::vector<ExitThreeCase> out;
  // For 409 the reply's detail "refused" is expected after the status, as "error: 409 refused".
  for (int status : {409, 412, 422}) {
    out.push_back(
        {"",
         {.name = "a refusal with " + std::to_string(status),
          .args = {"journey", "run", "login"},
          .exchanges = {post("/api/v1/journeys/login/runs", "{}", json_reply(status, R"({"detail":"refused"})"))},
          .err = "error: " + std::to_string(status) + " refused\n"}});
  }
  return out;
}

// Rows that depend on the files around the run: an overlay sent for preview, a change set made
// from edited layers, a rebase.
std::vector<ExitThreeCase> working_copy_cases() {
  // Opens the JSON object that the preview rows complete: each appends its own keys, from a comma
  // on, and the closing brace. The result has to match the request body the command sends.
  const std::string overlay = std::string("{") + kOverlay;
  // The second line of clash.toml differs in three places: "b" in the base copy, "mine" in the
  // working copy and "theirs" in the archive of revision 4. Both sides changed the same line, so
  // the rebase cannot choose and reports a conflict. base.json records revision 3, from which the
  // expected "r3 → r4" comes.
  const std::vector<ScenarioFile> rebased = {{".glimmerwick/base.json", "{\n  \"revision\": 3\n}\n"},
                                             {".glimmerwick/base/layers/clash.toml", "a\nb\nc\n"},
                                             {"layers/clash.toml", "a\nmine\nc\n"}};
  // The requests themselves succeed in these rows; what follows from the replies makes the status
  // 3. For render it is a null artifact_hash beside a diagnostic of severity error. For changeset
  // submit the validation operation reports "succeeded", meaning only that it ran, and the change
  // set fetched last says "validated":false. The ids differ by use: requests after the first go to
  // cs-2, the id, while the output says CS-13, from the number.
  return {
      {"validate",
       {.name = "validate whose check did not pass",
        .args = {"-o", "json", "validate"},
        .files = preview_working_copy(),
        .exchanges = {preview_post("/api/v1/preview/validate", overlay + R"(,"levels":["syntax","spec","schema"]})",
                                   R"({"ok":false})")},
        .out = "{\n  \"ok\": false\n}\n"}},
      {"render",
       {.name = "render with an error and no artifact",
        .args = {"render", "web"},
        .files = preview_working_copy(),
        .exchanges = {host_with_vector(),
                      preview_post("/api/v1/preview/render", overlay + R"(,"target":{"agent_id":"v1"}})",
                                   R"({"artifact_hash":null,"diagnostics":[)"
                                   R"({"level":"schema","severity":"error","code":"a.b","message":"bad"}]})")},
        .err = "error [schema] bad (a.b)\n"}},
      {"changeset submit",
       {.name = "changeset submit whose validation failed",
        .args = {"changeset", "submit", "-m", "t"},
        .files = preview_working_copy(),
        .exchanges = {post("/api/v1/change-sets",
                           R"({"base_revision":4,"changes":[{"content":"y\n","path":"layers/a.toml"},)"
                           R"({"content":null,"path":"layers/b.toml"}],"external_ref":null,"title":"t"})",
                           json_reply(201, R"({"id":"cs-2","number":13,"state":"draft"})")),
                      post("/api/v1/change-sets/cs-2/validate", "{}",
                           json_reply(202, R"({"id":"op1","state":"succeeded"})")),
                      get("/api/v1/change-sets/cs-2", R"({"number":13,"validated":false})")},
        .out = "CS-13: validation failed\n",
        .err = "CS-13: null file(s)\n"}},
      {"rebase",
       {.name = "rebase that left a conflict",
        .args = {"rebase"},
        .files = rebased,
        .exchanges = {get("/api/v1/spec/revisions/latest", R"({"revision":4})"),
                      {.target = revision_archive_target(4),
                       .reply = revision_archive_reply({{"layers/clash.toml", "a\ntheirs\nc\n"}})}},
        .out = "rebased:       r3 \u2192 r4\nfiles updated: 1\nconflict: layers/clash.toml\n"}},
  };
}

// Rows decided by what the server reports, with no working copy set up. The replies are 200 or 202
// throughout, so a command that looked at the HTTP status alone would end with 0. Some take two
// steps: agent live finds the agent v1 through its host and kind before asking for its state, and
// connection run gets a succeeded operation, then reads the latest run and finds it held. The
// snapshot row posts to the same path as explore do, with an empty script. With -o json the reply
// is expected on stdout even though the status is 3.
std::vector<ExitThreeCase> server_cases() {
  return {
      {"changeset validate",
       {.name = "changeset validate whose validation failed",
        .args = {"changeset", "validate", "12"},
        .exchanges = {post("/api/v1/change-sets/12/validate", "{}",
                           json_reply(202, R"({"id":"op1","state":"succeeded"})")),
                      get("/api/v1/change-sets/12", R"({"number":12,"validated":false})")},
        .out = "CS-12: validation failed\n"}},
      {"rollout wait",
       {.name = "rollout wait on a halted rollout",
        .args = {"-o", "json", "rollout", "wait", "5"},
        .exchanges = {get("/api/v1/rollouts/5", R"({"number":5,"state":"halted"})")},
        .out = "{\n  \"number\": 5,\n  \"state\": \"halted\"\n}\n",
        .err = "RO-5 halted\n"}},
      {"journey run",
       {.name = "journey run with a failed runner",
        .args = {"-o", "json", "journey", "run", "login"},
        .exchanges = {post("/api/v1/journeys/login/runs", "{}", json_reply(200, R"({"items":[{"result":"failed"}]})"))},
        .out = "{\n  \"items\": [\n    {\n      \"result\": \"failed\"\n    }\n  ]\n}\n"}},
      {"journey explore do",
       {.name = "journey explore do whose step did not pass",
        .args = {"-o", "json", "journey", "explore", "do", "x", "--session", "s"},
        .exchanges = {post("/api/v1/explore-sessions/s/do", R"({"screenshot":false,"script":"x"})",
                           json_reply(200, R"({"result":"failed"})"))},
        .out = "{\n  \"result\": \"failed\"\n}\n"}},
      {"journey explore snapshot",
       {.name = "journey explore snapshot that did not pass",
        .args = {"-o", "json", "journey", "explore", "snapshot", "--session", "s"},
        .exchanges = {post("/api/v1/explore-sessions/s/do", R"({"screenshot":false,"script":""})",
                           json_reply(200, R"({"result":"error"})"))},
        .out = "{\n  \"result\": \"error\"\n}\n"}},
      {"agent live",
       {.name = "agent live not done",
        .args = {"-o", "json", "agent", "live", "edge", "--kind", "vector"},
        .exchanges = {get("/api/v1/hosts/edge", R"({"agents": [{"id": "v1", "kind": "vector"}]})"),
                      get("/api/v1/agents/v1/live", R"({"state": "running"})")},
        .out = "{\n  \"state\": \"running\"\n}\n"}},
      {"inventory push",
       {.name = "inventory push held",
        .args = {"-o", "json", "inventory", "push", "c", "r.json"},
        .files = {{"r.json", "[]\n"}},
        .exchanges = {{.method = "POST",
                       .target = "/api/v1/connections/c/push",
                       .raw_body = "[]\n",
                       .reply = json_reply(200, R"({"state": "held"})")}},
        .out = "{\n  \"state\": \"held\"\n}\n"}},
      {"targets push",
       {.name = "targets push --dry-run that would be held",
        .args = {"-o", "json", "targets", "push", "web", "t.json", "--dry-run"},
        .files = {{"t.json", "[]"}},
        .exchanges = {{.method = "POST",
                       .target = "/api/v1/targets/web/push?dry_run=true",
                       .raw_body = "[]",
                       .reply = json_reply(200, R"({"exceeded": ["removed"]})")}},
        .out = "{\n  \"exceeded\": [\n    \"removed\"\n  ]\n}\n"}},
      {"connection run",
       {.name = "connection run whose run is held",
        .args = {"-o", "json", "connection", "run", "ldap"},
        .exchanges = {post("/api/v1/connections/ldap/run", "{}",
                           json_reply(200, R"({"id":"op1","state":"succeeded"})")),
                      get("/api/v1/connections/ldap/runs?limit=1", R"({"items":[{"id":"r2","state":"held"}]})")},
        .out = "{\n  \"id\": \"r2\",\n  \"state\": \"held\"\n}\n"}},
      {"platform catalog import",
       {.name = "platform catalog import whose import failed",
        .args = {"platform", "catalog", "import", "b.bundle"},
        .files = {{"b.bundle", "B"}},
        .exchanges = {{.method = "POST",
                       .target = "/api/v1/platform/catalog/bundles",
                       .raw_body = "B",
                       .reply = json_reply(202, R"({"id":"op-1","state":"failed","error":"bad signature"})")}},
        .err = "import of {dir}/b.bundle failed: bad signature\n"}},
      {"usage list",
       {.name = "usage list with a collection error",
        .args = {"-o", "json", "usage", "list"},
        .exchanges = {get("/api/v1/agents?kind=glimmerwick-agent",
                          R"({"items": [{"runner": {"usage": {"error": "x"}}}]})")},
        .out = "[\n  {\n    \"runner\": {\n      \"usage\": {\n        \"error\": \"x\"\n      }\n    }\n  }\n]\n"}},
  };
}

// Two journey rows judged by the server's reply, and two rows that fetch a module from the catalog
// and judge local files with it. For these two the module is the only exchange, so the verdict on
// the sample or program comes from running it and not from a reply.
std::vector<ExitThreeCase> plugin_cases() {
  // Both journey rows write this text to a file. In the first it is also part of the expected
  // body, where dump() quotes and escapes it as a JSON string. In the second the start URL,
  // viewport and allowed host are not among the arguments, so a change to browser.toml can require
  // a change to that body.
  const std::string journey = journey_testdata("browser.toml");
  return {
      {"journey try",
       {.name = "journey try that did not pass",
        .args = {"-o", "json", "journey", "try", "j.toml"},
        .files = {{"j.toml", journey}},
        .exchanges = {post("/api/v1/tools/journeys/try",
                           R"({"content":)" + Json(journey).dump() + R"(,"path":"journeys/j.toml"})",
                           json_reply(200, R"({"result":"failed"})"))},
        .out = "{\n  \"files\": [],\n  \"result\": \"failed\"\n}\n"}},
      {"journey explore start",
       {.name = "journey explore start whose first page did not pass",
        .args = {"-o", "json", "journey", "explore", "start", "--journey", "b.toml"},
        .files = {{"b.toml", journey}},
        .exchanges = {post("/api/v1/explore-sessions",
                           R"({"allow_hosts":["cdn.example"],"screenshot":false,)"
                           R"("start_url":"https://app.example/login","viewport":{"height":768,"width":1024}})",
                           json_reply(201, R"({"result":"failed"})"))},
        .out = "{\n  \"result\": \"failed\"\n}\n"}},
      {"telegraf-parse",
       {.name = "telegraf-parse with a sample that did not parse",
        .args = {"telegraf-parse", "--version", "1.30.0", "--parser", "influx", "--config", "p.toml", "--time",
                 "2024-05-01T12:00:00Z", "bad.lp"},
        .files = {{"p.toml", ""}, {"bad.lp", "broken\n"}},
        .env = {kCacheHere},
        .exchanges = {{.target = "/api/v1/catalog/telegraf/1.30.0/wasm/parsers",
                       .reply = module_reply("line_protocol_parser")}},
        .out = "# bad.lp\n# error: metric parse error: missing fields at line 1\n"
               "# telegraf 1.30.0: 0 metric(s); tags: -; fields: -\n"}},
      {"vector-vrl",
       {.name = "vector-vrl with a program that does not compile",
        .args = {"vector-vrl", "--version", "0.39.0", "--program", "broken.vrl", "ok.jsonl"},
        .files = {{"broken.vrl", ".a = \n"}, {"ok.jsonl", "{}\n"}},
        .env = {kCacheHere},
        .exchanges = {{.target = "/api/v1/catalog/vector/0.39.0/wasm/vrl", .reply = module_reply("vrl_remap")}},
        .out = "error[E203]: syntax error at line 1\n# vector 0.39.0 (vrl 0.19.0): 0 event(s), 0 error(s)\n"}},
  };
}

// Builds a new list on each call, so a test may move rows out of its copy without affecting the
// other test. A new group of cases has to be added to the loop here, or neither test sees it.
std::vector<ExitThreeCase> all_cases() {
  std::vector<ExitThreeCase> out = refusals();
  for (auto part : {working_copy_cases(), server_cases(), plugin_cases()}) {
    out.insert(out.end(), part.begin(), part.end());
  }
  return out;
}

TEST(ExitStatusThree, EveryListedCaseGivesIt) {
  std::vector<Scenario> rows;
  // The reference is not const because each row is changed and then moved from; the list is a
  // temporary that lives until the loop ends.
  for (ExitThreeCase& c : all_cases()) {
    c.row.status = 3;
    rows.push_back(std::move(c.row));
  }
  run_scenarios(rows);
}

// The command paths the README's entry for status 3 names.
std::set<std::string> readme_commands() {
  const std::string readme = WickctlRunner::read_file(fs::path(WICK_SOURCE_DIR) / "README.md");
  // The match begins at the newline before the table row, so the search for the row's end starts
  // one character later; otherwise it would find that same newline and cut an empty entry. Without
  // such a row the entry is empty, no command is named, and the caller's ASSERT_FALSE reports it.
  const std::size_t row = readme.find("\n| 3 | ");
  const std::string entry = row == std::string::npos ? "" : readme.substr(row, readme.find('\n', row + 1) - row);
  // The command paths the program has. They tell commands from the other text that stands in
  // backticks; if the file does not parse, the set stays empty and so does the result.
  const std::optional<Json> document =
      parse_json(WickctlRunner::read_file(fs::path(WICK_SOURCE_DIR) / "src/cli/testdata/commands.json"));
  std::set<std::string> paths;
  if (document) {
    for (const Json& command : member_or_null(*document, "commands")) {
      paths.insert(string_or(member_or_null(command, "name")));
    }
  }
  std::set<std::string> named;
  // Takes the backticks in pairs. In "`rebase`, `usage list`" the first pair is at 0 and 7 and
  // gives "rebase"; open then becomes 7, and the next search, from 8, finds the opening one at 10.
  for (std::size_t open = entry.find('`'); open != std::string::npos; open = entry.find('`', open + 1)) {
    const std::size_t close = entry.find('`', open + 1);
    // A backtick without a partner ends the scan.
    if (close == std::string::npos) break;
    const std::string text = entry.substr(open + 1, close - open - 1);
    // An exact command path counts as named. Text that merely begins with one, such as `rebase
    // --x` where "rebase" is a path, is a failure, so an entry with options or a misspelt
    // subcommand is not passed over in silence. Anything else in backticks is ignored.
    if (paths.contains(text)) {
      named.insert(text);
    } else if (paths.contains(text.substr(0, text.find(' ')))) {
      ADD_FAILURE() << "the README names `" << text << "`, which is no command path";
    }
    // Moves past the closing backtick, which would otherwise be taken for the opening one of the
    // next pair.
    open = close;
  }
  return named;
}

// Compares the names in both directions, so a failure tells which side lacks the command. As sets,
// they ignore order and repeated mentions.
TEST(ExitStatusThree, TheReadmeListsExactlyTheCasesOfTheRows) {
  std::set<std::string> rows;
  for (const ExitThreeCase& c : all_cases()) {
    // Skips the refusals, which belong to no single command.
    if (!c.documented.empty()) rows.insert(c.documented);
  }
  const std::set<std::string> readme = readme_commands();
  // An empty set means that the README's row or the command list was not read; stopping here gives
  // one failure in place of one for each row.
  ASSERT_FALSE(readme.empty());
  for (const std::string& command : readme) EXPECT_TRUE(rows.contains(command)) << "no row for " << command;
  for (const std::string& command : rows) EXPECT_TRUE(readme.contains(command)) << "not in the README: " << command;
}

}  // namespace
}  // namespace wick
