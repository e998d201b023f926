/*
 * Holds a table of scripted command-line conversations and the helpers that play them. Each entry
 * pairs an argument list with the HTTP exchanges that go with it, and where needed with files,
 * standard input and a status. A caller takes an entry from the table, turns its exchanges into a
 * list of replies or brings a transport of its own, and runs it; the run writes the entry's files
 * into a temporary directory before the command starts. Arguments and replies are passed
 * separately from the entry, so one set-up can be run with altered versions of either. A last
 * helper reduces an argument list to its subcommand names by parsing it with the real grammar.
 */
#include "cli/testing/command_conversations.h"

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_grammar.h"
#include "commands/testing/revision_archive_reply.h"
#include "core/testing/temp_dir.h"
#include "core/testing/variables.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/parser.h"

namespace wick {
namespace {

// The status is a parameter because plain text serves for success and for refusal: "spec rules"
// gets 200 with a body that counts as content, while "a refusal as text" gets 400 and is paired
// with status 1. The same `hosts` command refused with 422 and a JSON body holding diagnostics is
// paired with status 3, so the two refusals cover different paths. A reply with another content
// type has to be built in place, as "restore" does for its TOML file.
ScriptedReply text_reply(std::uint16_t status, std::string body) {
  // Designated initializers have to follow the order in which the members are declared, so status,
  // headers and body cannot be swapped here. The doubled braces after `.headers` make a list that
  // holds one name and value pair. `body` is taken by value and moved on, so a literal at the call
  // becomes a string once and is not copied again.
  return ScriptedReply{.status = status, .headers = {{"content-type", "text/plain"}}, .body = std::move(body)};
}

// The status is fixed at 200, so this helper can only script a successful download. It stands for
// the last step of two conversations: the diagnostics bundle, with body "PK", and the evidence of
// a journey run, with body "PNG". The bodies are short markers and not real archives or images. A
// string can hold any byte, but one made from a plain literal ends at the first zero byte, so a
// body with zero bytes needs an explicit length.
ScriptedReply binary_reply(std::string body) {
  // The content type is what separates this reply from those of text_reply and json_reply. A
  // download with a text or JSON type would script a different kind of response even if the body
  // were the same.
  return ScriptedReply{
      .status = 200, .headers = {{"content-type", "application/octet-stream"}}, .body = std::move(body)};
}

// A working copy at r4 with layers/a.toml changed, its base.json `base`.
std::vector<ScenarioFile> working_copy(const std::string& base) {
  // The paths under `.glimmerwick/base/` mirror the working files, which is how a local change
  // shows: layers/a.toml has "x" in the base and "y" in the working copy, while layers/b.toml has
  // "b" in both. One file differs, which agrees with `files_changed` being 1 in the replies to
  // "changeset submit". The rebase conversation relies on the same split: its archive of revision
  // 5 keeps "x" for a.toml and has "c" for b.toml, so the server's change and the local one touch
  // different files. Changing any of these contents alters which files count as changed.
  return {{".glimmerwick/base.json", base},
          {".glimmerwick/base/layers/a.toml", "x\n"},
          {".glimmerwick/base/layers/b.toml", "b\n"},
          {"layers/a.toml", "y\n"},
          {"layers/b.toml", "b\n"}};
}

// This base.json names a revision and no change set, so the submit conversations that use it begin
// by creating one with a POST to the change-sets collection. The rebase conversation writes its
// own text instead, with a `change_set` member whose id is cs-1, because its second exchange asks
// for exactly that change set. Being a plain pointer to a literal, this constant is ready before
// any string object in the file is constructed.
const char* const kAtRevision4 = "{\n  \"revision\": 4\n}\n";

// `agent enroll` with `kind_and_more`, as this host's "web", at a listener
// of its own.
std::vector<std::string> enroll_args(std::vector<std::string> kind_and_more) {
  // The result has three parts in a fixed order: the two subcommand words, the caller's part, then
  // the options shared by the enroll conversations. For {"telegraf", "--out", "t.env"} that gives
  // agent, enroll, telegraf, --out, t.env, followed by the token, agent URL and hostname options
  // with their values, eleven arguments in total. The caller's list therefore has to start with
  // the agent kind.
  std::vector<std::string> args = {"agent", "enroll"};
  // Inserting at the end keeps the caller's order, so the kind comes directly after "enroll" and
  // an option stays next to its value. An option such as "--root" must bring its value in the same
  // list, since the next argument added after it would otherwise be "--token".
  args.insert(args.end(), kind_and_more.begin(), kind_and_more.end());
  // An option and its value are two separate arguments, so this list has to keep an even length.
  // The hostname "web" is the name the other conversations use for their host. The agent URL is
  // given explicitly, and the targets paired with these arguments start with /agent/v1/ where the
  // rest of the table uses /api/v1/. The kind chosen by the caller shows up there too: "vector"
  // goes with /agent/v1/vector/enroll.
  args.insert(args.end(), {"--token", "wke_1", "--agent-url", "https://agents.example", "--hostname", "web"});
  return args;
}

// Replies that several conversations share.
const std::string kDiagnostic =
    R"({"level":"schema","severity":"error","code":"spec.bad","message":"bad value",)"
    R"("file":"layers/web.toml","line":3,"path":"inputs.cpu","host":"web","agent_kind":"telegraf",)"
    R"("agent_version":"1.30"})";
// Answers the lookup that turns the host name "web" into an agent id. The id a1 comes back in the
// targets that follow: "agent restart web" first gets this reply and then posts to
// /api/v1/agents/a1/restart. Changing the id here means changing each of those targets. The list
// holds exactly one agent, so the name alone settles which one is meant. The conversation "agent
// forget without id" uses a similar reply with the id left out, and pairs it with status 1 and no
// second exchange.
const std::string kHost = R"({"name":"web","agents":[{"id":"a1","kind":"telegraf","host_name":"web"}]})";
// The same host name with an agent of another kind and the id e1. The kind decides the path taken:
// "agent logs web" reads /api/v1/agents/a1/logs after kHost but /api/v1/agents/e1/components after
// this reply, although the arguments are identical. The settings action and the diagnostics
// conversations also start from it. Swapping it for kHost in one of them would leave the later
// targets with the wrong id and kind.
const std::string kElasticHost = R"({"name":"web","agents":[{"id":"e1","kind":"elastic-agent","host_name":"web"}]})";
// A single complete JSON object without a surrounding list, because it is used in two ways: as the
// whole body for "agent show web", and spliced into an array for "agents" and "host show". A
// trailing comma or a missing brace would break all three. The id matches kHost, as "agent show
// web" gets that reply first. The desired hash has 16 characters and the applied one has 3, so
// output code meets both a long and a short hash. Raw literals end at the first closing
// parenthesis followed by a quote, so a value must not contain that pair.
const std::string kAgent = R"({"host_name":"web","kind":"telegraf","version":"1.30","id":"a1","external_id":"x1",)"
                           R"("health":"ok","health_message":"fine","sync":"in_sync","sync_reason":"applied",)"
                           R"("desired":{"revision":3,"hash":"abcdef0123456789"},"served":{"hash":"abc"},)"
                           R"("applied":{"revision":3,"hash":"abc"},"assurance":"mtls","identity_subject":"CN=web",)"
                           R"("pending_approval":false,"quarantined":true,"quarantine_reason":"suspicious",)"
                           R"("last_seen_at":"2026-01-01T00:00:00Z","last_source_ip":"10.0.0.1","pin_id":"p1",)"
                           R"("rollout_id":"ro1","flags":["stale","drift"]})";
// Built by concatenation, so kDiagnostic has to be defined above it: strings at namespace scope in
// one file are constructed from top to bottom, and a later definition would still be empty here.
// The first piece stops inside the `diagnostics` array and the last one starts by closing it.
// `validation.ok` is true even though the diagnostic has severity "error", and "changeset
// validate" sets no failing status, so in this table the verdict goes with `ok` and not with the
// severities. One requirement is satisfied and one is not, which gives both forms to anything that
// prints them.
const std::string kChangeSet =
    std::string(R"({"number":12,"title":"Raise interval","state":"open","external_ref":"T-1",)"
                R"("author":"ann","base_revision":4,"files_changed":2,"validated":true,"approved":false,)"
                R"("digest":"d1","validation":{"ok":true,"diagnostics":[)") +
    kDiagnostic +
    R"(]},"impact":{"agents_changed":3,"by_kind":{"telegraf":3},"groups":[{"key":{"owner":"ops"},)"
    R"("count":3,"agents":3}],"requirements":[{"rule":"four-eyes","team":"ops",)"
    R"("four_eyes":true,"satisfied":false,"reason":"prod hosts"}]},"requirements":[{"rule":"four-eyes",)"
    R"("team":"ops","satisfied":true,"reason":"prod","satisfied_by":["bob"]},{"rule":"owner",)"
    R"("pattern":"layers/*","satisfied":false,"reason":"owner"}]})";
// Already wrapped in `items`, unlike kChangeSet, because it serves only as a whole body: the
// second reply of "changeset show", after the change set itself. The review is marked `current`
// and approves for the same team that one of the requirements in kChangeSet names, and its
// reviewer is the one listed there under `satisfied_by`. Keep the two in step when either is
// edited, or the scripted change set contradicts its own reviews.
const std::string kReviews =
    R"({"items":[{"reviewer":"bob","decision":"approve","current":true,"acting_teams":["ops"],)"
    R"("created_at":"2026-01-01T00:00:00Z","comment":"fine"}]})";
// A rollout that has stopped: in stage 0 the guardrail's value of 0.2 is above its threshold of
// 0.1, so `ok` is false and both the stage and the rollout are "halted", with 1 of 2 agents
// applied. "rollout wait" has this as its one reply and expects status 3, so the state has to be
// one that ends the wait at the first look; a running state would call for further exchanges.
// `current_stage` is an index that must exist in `stages`. The number 5 is the one in the targets.
const std::string kRollout =
    R"({"number":5,"agent_kind":"telegraf","state":"halted","halt_reason":"errors rose",)"
    R"("from_revision":3,"to_revision":4,"change_sets":[12],"policy":"canary","created_at":"2026-01-01T00:00:00Z",)"
    R"("created_by":"ann","current_stage":0,"stages":[{"idx":0,"name":"canary",)"
    R"("state":"halted","agents_applied":1,"agents_total":2,"bake_time":"10m","guardrails":[{"name":"errors",)"
    R"("value":0.2,"threshold":0.1,"ok":false}]}]})";
// One finished run, used whole for "inventory push" and "connection apply", inside a list for
// "connection runs" and "connection run", and as `last_run` within kConnection. An edit therefore
// reaches all of these. The id run1 is also what "connection apply" passes as an argument and has
// in its target. `problem_count` is 1 and `problems` holds one entry; the counts are plain data
// here, so nothing recomputes them when an entry is added. The label change has a `before` and an
// `after`, the shape needed to print a difference.
const std::string kInventoryRun =
    R"({"id":"run1","state":"applied","error":"none","exceeded":"hosts","approver":"ann",)"
    R"("created_at":"2026-01-01T00:00:00Z","effect":{"records":2,"matched":1,"hosts_created":1,)"
    R"("hosts_changed":1,"hosts_losing_labels":0,"agents_changed":1,"agents_total":2,)"
    R"("keys_changed":"env","sensitive_keys":"none","members_added":0,"members_removed":0,)"
    R"("members_pending":0,"changes":[{"host":"web","created":true,"labels":{"env":{"before":"dev",)"
    R"("after":"prod"}}}],"member_changes":[{"change":"add","user":"ann","team":"ops"}],)"
    R"("problem_count":1,"problems":[{"code":"dup","key":"k1","detail":"twice"}]}})";
// The first piece ends straight after `"last_run":`, so kInventoryRun supplies the value as a full
// object and the last piece adds just the brace that closes the connection. kInventoryRun must be
// defined earlier in the file for its text to be there. The held run is spelled out because it
// needs its own id and the state "held", while its effect repeats that of kInventoryRun. Someone
// who changes the shape of an effect has to change it in both places, and also in the reply to
// "inventory push --dry-run".
const std::string kConnection =
    std::string(
        R"({"name":"ldap","kind":"ldap","config":{"url":"ldaps://x"},"credential_set":true,)"
        R"("label_keys":["env"],"limits":{"max":1},"enabled":true,"held_run":{"id":"held",)"
        R"("state":"held","error":"none","exceeded":"hosts","approver":"ann","created_at":"2026-01-01T00:00:00Z",)"
        R"("effect":{"records":2,"matched":1,"hosts_created":1,"hosts_changed":1,"hosts_losing_labels":0,)"
        R"("agents_changed":1,"agents_total":2,"keys_changed":"env","sensitive_keys":"none",)"
        R"("members_added":0,"members_removed":0,"members_pending":0,"changes":[{"host":"web",)"
        R"("created":true,"labels":{"env":{"before":"dev","after":"prod"}}}],"member_changes":[{"change":"add",)"
        R"("user":"ann","team":"ops"}],"problem_count":1,"problems":[{"code":"dup",)"
        R"("key":"k1","detail":"twice"}]}},"last_run":)") +
    kInventoryRun + R"(})";
// Has the outer members of kInventoryRun, from `id` to `created_at`, but its effect carries a
// `targets` object where the other has host, label and member counts. Code that prints runs has to
// tell the two shapes apart by what is present. The counts describe a set of 2 targets after 1 was
// added and 1 removed, while `changes` lists just the added one. One record was dropped, with its
// text in `dropped`. "targets push" gets it as a whole body and "targets runs" inside a list.
const std::string kTargetRun =
    R"({"id":"run2","state":"applied","error":"none","exceeded":"none","approver":"ann",)"
    R"("created_at":"2026-01-01T00:00:00Z","effect":{"agents_changed":1,"agents_total":2,)"
    R"("targets":{"set":"dbs","count":2,"added":1,"removed":1,"changed":0,"version":3,)"
    R"("changes":[{"change":"added","key":"db1"}],"dropped_count":1,"dropped":["bad record"]}}})";
// Describes a set with `count` and `total` of 2 but lists a single target, so a total must be read
// from its own member and not from the length of the list. `held_run` has nothing but an id, which
// is less than the held run in kConnection offers; a reader cannot count on the other members. The
// name dbs is the one in the targets, and version 3 is the version that "targets show --version"
// and "targets diff" ask for.
const std::string kTargetSet =
    R"({"name":"dbs","owner":"ops","source":"csv","connection":"ldap","version":{"version":3,)"
    R"("count":2},"total":2,"uses":["layers/db.toml"],"held_run":{"id":"r9"},"targets":[{"key":"db1",)"
    R"("address":"10.0.0.1","name":"db one","attrs":{"env":"prod","zone":"a"}}]})";
// A run that failed at its second step. The steps state how they ended under different keys,
// `result` for the first and `outcome` for the second, and only the second has an `error`.
// "journey run-show" gets this reply without a failing status, since showing a failed run is
// itself a success, whereas "journey run" pairs a failed result with status 3. With `--evidence` a
// further exchange follows for each evidence entry: here there is one with `idx` 0, hence the
// target that ends in /evidence/0.
const std::string kJourneyRun =
    R"({"id":"jr1","journey":"login","runner":"r1","result":"failed","message":"timeout",)"
    R"("revision":4,"started_at":"2026-01-01T00:00:00Z","duration_ms":1200,"steps":[{"name":"open",)"
    R"("result":"passed","duration_ms":10},{"name":"click","outcome":"failed","error":"no button"}],)"
    R"("evidence":[{"idx":0,"step":"click","kind":"screenshot","media_type":"image/png",)"
    R"("size":10}]})";

}  // namespace

// Returns a reference to a table that is built on the first call and kept until the program ends;
// later calls return the same object, and the language makes that first construction safe across
// threads. The entries copy the reply strings defined above, so the first call has to come after
// those strings are constructed. Calling it while another file's globals are still being
// initialized could copy them too early. A caller normally takes an entry, gets its replies from
// replies_of and passes both to run_conversation.
const std::vector<CommandConversation>& command_conversations() {
  // Exchanges stand in request order, and an id from one reply returns in a later target: "team
  // member add" learns t1 and u1 from two lookups and then uses /api/v1/teams/t1/members/u1.
  // Change such ids together. Targets include the query with values already escaped, as in
  // path=layers%2Fweb.toml. Members left out keep their defaults, and those written must follow
  // the declared order, with `files` before `exchanges` and `status` after. Names are not unique:
  // "agent logs web" appears twice, so a name is no key. The status belongs to the replies: submit
  // with `validated` false goes with 3.
  static const std::vector<CommandConversation> conversations = {
      {.name = "spec rules",
       .args = {"spec", "rules"},
       .exchanges = {{.target = "/api/v1/spec/rules", .reply = text_reply(200, "groups: []\n")}},
       .output_is_content = true},
      {.name = "log",
       .args = {"log"},
       .exchanges = {{.target = "/api/v1/spec/revisions?limit=20",
                      .reply = json_reply(
                          200, R"({"items":[{"revision":4,"created_at":"2026-01-01T00:00:00Z","created_by":"ann",)"
                               R"("change_set":12,"message":"raise"}]})")}}},
      {.name = "log path",
       .args = {"log", "layers/web.toml"},
       .exchanges = {{.target = "/api/v1/spec/history?path=layers%2Fweb.toml&limit=20",
                      .reply = json_reply(
                          200, R"({"items":[{"revision":4,"created_at":"2026-01-01T00:00:00Z","created_by":"ann",)"
                               R"("change_set":12,"change":"modified","message":"raise"}]})")}}},
      {.name = "validate",
       .args = {"validate"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/preview/validate",
                      .reply =
                          json_reply(200, std::string(R"({"ok":false,"diagnostics":[)") + kDiagnostic +
                                              R"(],"checked":{"files":1,"artifacts":2,"agent_versions":["1.30"]}})")}},
       .status = 3},
      {.name = "render",
       .args = {"render", "web"},
       .exchanges =
           {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
            {.method = "POST",
             .target = "/api/v1/preview/render",
             .reply = json_reply(
                 200,
                 R"({"content":"[agent]\n","artifact_hash":"h1","diagnostics":[{"level":"schema",)"
                 R"("severity":"warning","code":"spec.bad","message":"bad value","file":"layers/web.toml",)"
                 R"("line":3,"path":"inputs.cpu","host":"web","agent_kind":"telegraf","agent_version":"1.30"}]})")}},
       .output_is_content = true},
      {.name = "explain",
       .args = {"explain", "web", "inputs.cpu"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST",
                      .target = "/api/v1/preview/explain",
                      .reply = json_reply(
                          200,
                          R"({"entries":[{"path":"inputs.cpu.percpu","value":true,"winner":{"file":"layers/web.toml",)"
                          R"("precedence":10,"value":true,"directive":"set","template_file":"templates/cpu.toml",)"
                          R"("use":"cpu","target_sets":["dbs"]},"overridden":[{"file":"layers/base.toml",)"
                          R"("precedence":5,"value":"no"}]}]})")}}},
      {.name = "impact",
       .args = {"impact"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/preview/impact",
                      .reply = json_reply(
                          200, R"({"agents_changed":3,"by_kind":{"telegraf":3},"groups":[{"key":{"owner":"ops"},)"
                               R"("count":3,"agents":3}],"requirements":[{"rule":"four-eyes","team":"ops",)"
                               R"("four_eyes":true,"satisfied":false,"reason":"prod hosts"}]})")}}},
      {.name = "changeset validate",
       .args = {"changeset", "validate", "12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets/12/validate",
                      .reply = json_reply(200, R"({"id":"op1","kind":"validate","state":"succeeded"})")},
                     {.target = "/api/v1/change-sets/12", .reply = json_reply(200, kChangeSet)}}},
      {.name = "changeset validate failed run",
       .args = {"changeset", "validate", "12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets/12/validate",
                      .reply = json_reply(
                          200, R"({"id":"op1","kind":"validate","state":"failed","error":{"detail":"no runner"}})")}},
       .status = 1},
      {.name = "changeset validate --no-wait",
       .args = {"--no-wait", "changeset", "validate", "12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets/12/validate",
                      .reply = json_reply(200, R"({"id":"op1","kind":"validate","state":"running"})")}}},
      {.name = "changeset revert",
       .args = {"changeset", "revert", "41", "-m", "undo"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets",
                      .reply = json_reply(200, R"({"number":13,"files_changed":1})")}}},
      {.name = "changeset list",
       .args = {"changeset", "list", "--mine"},
       .exchanges = {{.target = "/api/v1/me", .reply = json_reply(200, R"({"id":"u1"})")},
                     {.target = "/api/v1/change-sets?author=u1&limit=1000",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kChangeSet + R"(]})")}}},
      {.name = "changeset show",
       .args = {"changeset", "show", "12"},
       .exchanges = {{.target = "/api/v1/change-sets/12", .reply = json_reply(200, kChangeSet)},
                     {.target = "/api/v1/change-sets/12/reviews", .reply = json_reply(200, kReviews)}}},
      {.name = "changeset review",
       .args = {"changeset", "review", "12", "approve"},
       .exchanges = {{.target = "/api/v1/change-sets/12", .reply = json_reply(200, kChangeSet)},
                     {.method = "POST",
                      .target = "/api/v1/change-sets/12/reviews",
                      .reply = json_reply(200, R"({"decision":"approve","acting_teams":["ops"]})")}}},
      {.name = "changeset merge",
       .args = {"changeset", "merge", "12"},
       .exchanges = {{.target = "/api/v1/change-sets/12", .reply = json_reply(200, kChangeSet)},
                     {.method = "POST",
                      .target = "/api/v1/change-sets/12/merge",
                      .reply = json_reply(
                          200,
                          R"({"revision":5,"rollouts":[{"number":7,"agent_kind":"telegraf","state":"running"}]})")}}},
      {.name = "changeset close",
       .args = {"changeset", "close", "12"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets/12/close",
                      .reply = json_reply(200, R"({"state":"closed"})")}}},
      {.name = "hosts",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(
                          200,
                          R"({"items":[{"name":"web","kind":"vm","owner":"ops","last_seen_at":"2026-01-01T00:00:00Z",)"
                          R"("labels":{"env":"prod"}}]})")}}},
      {.name = "host show",
       .args = {"host", "show", "web"},
       .exchanges =
           {{.target = "/api/v1/hosts/web",
             .reply = json_reply(
                 200,
                 std::string(R"({"name":"web","kind":"vm","owner":"ops","last_seen_at":"2026-01-01T00:00:00Z",)"
                             R"("label_sources":[{"key":"env","value":"prod","source":"manual","effective":true}],)"
                             R"("agents":[)") +
                     kAgent + R"(]})")},
            {.target = "/api/v1/spec/revisions/latest/files?matches_host=web",
             .reply = json_reply(200, R"({"items":[{"path":"layers/web.toml","kind":"Layer","agent_kind":"telegraf",)"
                                      R"("precedence":10}]})")}}},
      {.name = "host label",
       .args = {"host", "label", "web", "env=prod"},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/hosts/web",
                      .reply = json_reply(200, R"({"name":"web","labels":{"env":"prod"}})")}}},
      {.name = "host forget",
       .args = {"host", "forget", "web"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/hosts/web", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "host owner",
       .args = {"host", "owner", "--selector", "env=prod", "--team", "ops"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/hosts/owner",
                      .reply = json_reply(200, R"({"hosts":["web","db"]})")}}},
      {.name = "agents",
       .args = {"agents"},
       .exchanges = {{.target = "/api/v1/agents?limit=1000",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kAgent + R"(]})")}}},
      {.name = "agents summary",
       .args = {"agents", "summary", "--by", "health"},
       .exchanges = {{.target = "/api/v1/agents/summary?group_by=health",
                      .reply = json_reply(200, R"({"groups":[{"key":{"health":"ok"},"count":3}],"total":3})")}}},
      {.name = "agent show web",
       .args = {"agent", "show", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.target = "/api/v1/agents/a1", .reply = json_reply(200, kAgent)}}},
      {.name = "agent config web",
       .args = {"agent", "config", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.target = "/api/v1/agents/a1/config?which=desired",
                      .reply = json_reply(200, R"({"content":"[agent]\n"})")}},
       .output_is_content = true},
      {.name = "agent pipeline web",
       .args = {"agent", "pipeline", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.target = "/api/v1/agents/a1/pipeline?which=applied&measure=received&minutes=15",
                      .reply = json_reply(
                          200,
                          R"({"artifact_hash":"h1","history_status":"ok","latest_sample_at":"2026-01-01T00:00:00Z",)"
                          R"("topology":{"components":[{"id":"in","section":"sources","component_type":"file",)"
                          R"("instance_key":"k"}],"edges":[{"source":"in","output":"o","target":"out"}]}})")}}},
      {.name = "agent live web",
       .args = {"agent", "live", "web"},
       .exchanges =
           {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
            {.target = "/api/v1/agents/a1/live",
             .reply = json_reply(
                 200, R"({"state":"done","error":"none","result":{"version":"0.40","components":[{"component_id":"in",)"
                      R"("on_type":"file","metrics":{"received_events_total":3,"sent_events_total":"4"},)"
                      R"("outputs":[{"output_id":"o","sent_events_total":"4"}]}]}})")}}},
      {.name = "agent restart web",
       .args = {"agent", "restart", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/restart",
                      .reply = json_reply(200, R"({"id":"act1"})")}}},
      {.name = "agent logs web",
       .args = {"agent", "logs", "web"},
       .exchanges =
           {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
            {.target = "/api/v1/agents/a1/logs",
             .reply = json_reply(
                 200, R"({"items":[{"ts":"2026-01-01T00:00:00Z","level":"INFO","source":"agent","instance_key":"k",)"
                      R"("message":"started"}]})")}}},
      {.name = "agent logs web",
       .args = {"agent", "logs", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kElasticHost)},
                     {.target = "/api/v1/agents/e1/components",
                      .reply = json_reply(
                          200, R"({"items":[{"component_id":"c","unit_id":"u","unit_type":"input","state":"HEALTHY",)"
                               R"("updated_at":"2026-01-01T00:00:00Z","message":"ok"}]})")}}},
      {.name = "agent events web",
       .args = {"agent", "events", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.target = "/api/v1/agents/a1/events",
                      .reply = json_reply(
                          200, R"({"items":[{"ts":"2026-01-01T00:00:00Z","field":"health","from":"ok","to":"bad",)"
                               R"("detail":"x"}]})")}}},
      {.name = "agent approve web",
       .args = {"agent", "approve", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/approve",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "agent quarantine web --reason r",
       .args = {"agent", "quarantine", "web", "--reason", "r"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/quarantine",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "agent release web",
       .args = {"agent", "release", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "DELETE",
                      .target = "/api/v1/agents/a1/quarantine",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "agent action web settings log_level=debug",
       .args = {"agent", "action", "web", "settings", "log_level=debug"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kElasticHost)},
                     {.method = "POST",
                      .target = "/api/v1/agents/e1/actions",
                      .reply = json_reply(200, R"({"type":"SETTINGS","id":"act2"})")}}},
      {.name = "agent diagnostics request web",
       .args = {"agent", "diagnostics", "request", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kElasticHost)},
                     {.method = "POST",
                      .target = "/api/v1/agents/e1/actions",
                      .reply = json_reply(200, R"({"id":"act3"})")}}},
      {.name = "agent diagnostics list web",
       .args = {"agent", "diagnostics", "list", "web"},
       .exchanges =
           {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kElasticHost)},
            {.target = "/api/v1/agents/e1/diagnostics",
             .reply = json_reply(
                 200,
                 R"({"items":[{"action_id":"act3","state":"ready","size":10,"requested_at":"2026-01-01T00:00:00Z",)"
                 R"("error":"none","file_name":"b.zip"}]})")}}},
      {.name = "agent diagnostics download",
       .args = {"agent", "diagnostics", "download", "web", "act3"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kElasticHost)},
                     {.target = "/api/v1/agents/e1/diagnostics",
                      .reply = json_reply(200, R"({"items":[{"action_id":"act3","file_name":"bundle.zip"}]})")},
                     {.target = "/api/v1/agents/e1/diagnostics/act3/bundle", .reply = binary_reply("PK")}}},
      {.name = "agent revoke-credential web",
       .args = {"agent", "revoke-credential", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST",
                      .target = "/api/v1/agents/a1/revoke-credential",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "agent forget web",
       .args = {"agent", "forget", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "DELETE", .target = "/api/v1/agents/a1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "agent forget without id",
       .args = {"agent", "forget", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web",
                      .reply = json_reply(200, R"({"name":"web","agents":[{"kind":"telegraf"}]})")}},
       .status = 1},
      {.name = "agent tap",
       .args = {"agent", "tap", "web"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST", .target = "/api/v1/agents/a1/taps", .reply = json_reply(200, R"({"id":"t1"})")},
                     {.target = "/api/v1/agents/a1/taps/t1?after=0",
                      .reply = json_reply(
                          200, R"({"state":"failed","error":"no pod","events":[{"event":{"event":{"m":"x"}}}]})")}},
       .status = 1},
      {.name = "agent enroll",
       .args = enroll_args({"telegraf", "--out", "t.env"}),
       .exchanges = {{.method = "POST",
                      .target = "/agent/v1/telegraf/enroll",
                      .reply = json_reply(200, R"({"token":"wat_1","instance_id":"i1","pending_approval":true})")}}},
      {.name = "agent enroll, the environment on standard output",
       .args = enroll_args({"telegraf"}),
       .exchanges = {{.method = "POST",
                      .target = "/agent/v1/telegraf/enroll",
                      .reply =
                          json_reply(200, R"({"env":"TELEGRAF_CONTROLLER_TOKEN=wat_1\nGLIMMERWICK_INSTANCE_ID=i1\n",)"
                                          R"("token":"wat_1","instance_id":"i1"})")}}},
      {.name = "agent enroll vector --root",
       .args = enroll_args({"vector", "--root", "root"}),
       .files = {{"root/etc/default/vector", "A=1\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/agent/v1/vector/enroll",
                      .reply = json_reply(200, R"({"bootstrap":"[api]\nenabled = true\n)"
                                               R"(Authorization = \"Bearer wka_1\"\n","instance_id":"v1"})")}}},
      {.name = "placements",
       .args = {"placements"},
       .exchanges = {{.target = "/api/v1/placements",
                      .reply = json_reply(
                          200, R"({"items":[{"name":"p","owner":"ops","label":"zone","groups":[{"spread_value":"a",)"
                               R"("count":2,"hosts":["web"]}]}]})")}}},
      {.name = "inventory push",
       .args = {"inventory", "push", "ldap", "recs.json"},
       .files = {{"recs.json", "[]"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/push",
                      .reply = json_reply(200, kInventoryRun)}}},
      {.name = "inventory push --dry-run",
       .args = {"inventory", "push", "ldap", "recs.json", "--dry-run"},
       .files = {{"recs.json", "[]"}},
       .exchanges =
           {{.method = "POST",
             .target = "/api/v1/connections/ldap/push?dry_run=true",
             .reply = json_reply(
                 200,
                 R"({"effect":{"records":2,"matched":1,"hosts_created":1,"hosts_changed":1,"hosts_losing_labels":0,)"
                 R"("agents_changed":1,"agents_total":2,"keys_changed":"env","sensitive_keys":"none",)"
                 R"("members_added":0,"members_removed":0,"members_pending":0,"changes":[{"host":"web",)"
                 R"("created":true,"labels":{"env":{"before":"dev","after":"prod"}}}],"member_changes":[{"change":"add",)"
                 R"("user":"ann","team":"ops"}],"problem_count":1,"problems":[{"code":"dup",)"
                 R"("key":"k1","detail":"twice"}]},"exceeded":["hosts"],"approver":"ann"})")}},
       .status = 3},
      {.name = "inventory records",
       .args = {"inventory", "records", "ldap"},
       .exchanges =
           {{.target = "/api/v1/connections/ldap/records",
             .reply = json_reply(
                 200,
                 R"({"items":[{"key":"k1","host":"web","labels":{"env":"prod"},"agents":1,"last_seen_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "targets list",
       .args = {"targets", "list"},
       .exchanges = {{.target = "/api/v1/targets",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kTargetSet + R"(]})")}}},
      {.name = "targets show",
       .args = {"targets", "show", "dbs"},
       .exchanges = {{.target = "/api/v1/targets/dbs", .reply = json_reply(200, kTargetSet)}}},
      {.name = "targets show --version",
       .args = {"targets", "show", "dbs", "--version", "3"},
       .exchanges = {{.target = "/api/v1/targets/dbs/versions/3",
                      .reply = json_reply(
                          200, R"({"version":3,"count":2,"created_at":"2026-01-01T00:00:00Z","targets":[{"key":"db1",)"
                               R"("address":"10.0.0.1","name":"db one","attrs":{"env":"prod","zone":"a"}}]})")}}},
      {.name = "targets versions",
       .args = {"targets", "versions", "dbs"},
       .exchanges =
           {{.target = "/api/v1/targets/dbs/versions",
             .reply = json_reply(
                 200, R"({"items":[{"version":3,"count":2,"run_id":"r1","created_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "targets diff",
       .args = {"targets", "diff", "dbs", "3"},
       .exchanges = {{.target = "/api/v1/targets/dbs/versions/3/diff",
                      .reply = json_reply(
                          200, R"({"against":2,"version":3,"added":[{"key":"db2","attrs":{"env":"prod"}}],)"
                               R"("removed":[{"key":"db0","attrs":{"env":"dev"}}],"changed":[{"before":{"key":"db1",)"
                               R"("attrs":{"env":"dev"}},"after":{"key":"db1","attrs":{"env":"prod"}}}]})")}}},
      {.name = "targets runs",
       .args = {"targets", "runs", "dbs"},
       .exchanges = {{.target = "/api/v1/targets/dbs/runs",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kTargetRun + R"(]})")}}},
      {.name = "targets push",
       .args = {"targets", "push", "dbs", "t.csv"},
       .files = {{"t.csv", "key\ndb1\n"}},
       .exchanges = {{.method = "POST", .target = "/api/v1/targets/dbs/push", .reply = json_reply(200, kTargetRun)}}},
      {.name = "releases",
       .args = {"releases"},
       .exchanges =
           {{.target = "/api/v1/releases",
             .reply = json_reply(
                 200,
                 R"({"items":[{"agent_kind":"telegraf","revision":4,"rollout_id":"ro1","set_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "rollout list",
       .args = {"rollout", "list"},
       .exchanges = {{.target = "/api/v1/rollouts?limit=1000",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kRollout + R"(]})")}}},
      {.name = "rollout show",
       .args = {"rollout", "show", "5"},
       .exchanges = {{.target = "/api/v1/rollouts/5", .reply = json_reply(200, kRollout)}}},
      {.name = "rollout start",
       .args = {"rollout", "start", "telegraf"},
       .exchanges = {{.target = "/api/v1/spec/revisions/latest", .reply = json_reply(200, R"({"revision":4})")},
                     {.method = "POST",
                      .target = "/api/v1/rollouts",
                      .reply = json_reply(
                          200, R"({"number":5,"agent_kind":"telegraf","from_revision":3,"to_revision":4})")}}},
      {.name = "rollout pause",
       .args = {"rollout", "pause", "5"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/pause",
                      .reply = json_reply(200, R"({"number":5,"state":"paused"})")}}},
      {.name = "rollout resume",
       .args = {"rollout", "resume", "5"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/resume",
                      .reply = json_reply(200, R"({"number":5,"state":"paused"})")}}},
      {.name = "rollout advance",
       .args = {"rollout", "advance", "5"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/advance",
                      .reply = json_reply(200, R"({"number":5,"state":"paused"})")}}},
      {.name = "rollout abort",
       .args = {"rollout", "abort", "5"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/abort",
                      .reply = json_reply(200, R"({"number":5,"state":"paused"})")}}},
      {.name = "rollout approve",
       .args = {"rollout", "approve", "5"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/approve",
                      .reply = json_reply(200, R"({"number":5,"state":"paused"})")}}},
      {.name = "rollout start-stage",
       .args = {"rollout", "start-stage", "5", "--reason", "now"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/rollouts/5/start-stage",
                      .reply = json_reply(200, R"({"number":5,"state":"running"})")}}},
      {.name = "rollout wait",
       .args = {"rollout", "wait", "5"},
       .exchanges = {{.target = "/api/v1/rollouts/5", .reply = json_reply(200, kRollout)}},
       .status = 3},
      {.name = "pin list",
       .args = {"pin", "list"},
       .exchanges =
           {{.target = "/api/v1/pins",
             .reply = json_reply(
                 200, R"({"items":[{"id":"p1","revision":4,"agent_id":"a1","agents":1,"active_now":true,)"
                      R"("starts_at":"2026-01-01T00:00:00Z","expires_at":"2026-02-01T00:00:00Z","reason":"freeze"},)"
                      R"({"id":"p2","revision":4,"agent_kinds":["telegraf"],"selector":{"env":"prod"},)"
                      R"("agents":3,"reason":"freeze"}]})")}}},
      {.name = "pin create",
       .args = {"pin", "create", "--revision", "4", "--agent", "web", "--reason", "freeze"},
       .exchanges = {{.target = "/api/v1/hosts/web", .reply = json_reply(200, kHost)},
                     {.method = "POST",
                      .target = "/api/v1/pins",
                      .reply = json_reply(200, R"({"id":"p1","revision":4,"agents":["a1"]})")}}},
      {.name = "pin delete",
       .args = {"pin", "delete", "p1"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/pins/p1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "secret list",
       .args = {"secret", "list"},
       .exchanges = {{.target = "/api/v1/secrets",
                      .reply = json_reply(
                          200, R"({"items":[{"name":"db","owner":"ops","current_version":2,"min_assurance":"mtls",)"
                               R"("referenced_by":{"spec_objects":["layers/db.toml"],"agents":2}}]})")}}},
      {.name = "secret show",
       .args = {"secret", "show", "db"},
       .exchanges =
           {{.target = "/api/v1/secrets/db",
             .reply = json_reply(
                 200,
                 R"({"name":"db","owner":"ops","description":"the password\nof the db","min_assurance":"mtls",)"
                 R"("grant":{"teams":["ops"]},"current_version":2,"referenced_by":{"spec_objects":["layers/db.toml"],)"
                 R"("agents":2},"versions":[{"version":2,"state":"active","created_by":"ann",)"
                 R"("created_at":"2026-01-01T00:00:00Z","comment":"rotated"}]})")}}},
      {.name = "secret set",
       .args = {"secret", "set", "db"},
       .stdin_text = "s3cret\n",
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions",
                      .reply = json_reply(200, R"({"version":3})")}}},
      {.name = "secret disable",
       .args = {"secret", "disable", "db", "2"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/secrets/db/versions/2/disable",
                      .reply = json_reply(200, R"({"state":"disabled"})")}}},
      {.name = "secret deliveries",
       .args = {"secret", "deliveries", "db"},
       .exchanges = {{.target = "/api/v1/secrets/db/deliveries?limit=1000",
                      .reply = json_reply(
                          200, R"({"items":[{"ts":"2026-01-01T00:00:00Z","version":2,"host":"web","agent_id":"a1",)"
                               R"("channel":"config","assurance":"mtls"}]})")}}},
      {.name = "journey list",
       .args = {"journey", "list"},
       .exchanges = {{.target = "/api/v1/journeys?limit=1000",
                      .reply = json_reply(
                          200,
                          R"({"items":[{"name":"login","owner":"ops","interval":"5m","runners":{"total":2,)"
                          R"("passed":1,"failed":1,"error":0,"stale":0},"last_run_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "journey show",
       .args = {"journey", "show", "login"},
       .exchanges =
           {{.target = "/api/v1/journeys/login",
             .reply = json_reply(
                 200,
                 R"({"name":"login","owner":"ops","path":"journeys/login.toml","interval":"5m",)"
                 R"("timeout":"1m","selector":{"env":"prod"},"runners":["r1"],"last_run_at":"2026-01-01T00:00:00Z",)"
                 R"("unplaced_reason":"no runner","runner_states":[{"runner":"r1","result":"failed",)"
                 R"("stale":false,"started_at":"2026-01-01T00:00:00Z","message":"timeout"}]})")}}},
      {.name = "journey run",
       .args = {"journey", "run", "login"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/journeys/login/runs",
                      .reply = json_reply(
                          200, R"({"items":[{"runner":{"name":"r1"},"result":"failed","duration_ms":10,"run_id":"jr1",)"
                               R"("message":"timeout"}]})")}},
       .status = 3},
      {.name = "journey runs",
       .args = {"journey", "runs", "login"},
       .exchanges =
           {{.target = "/api/v1/journeys/login/runs?limit=1000",
             .reply = json_reply(
                 200, R"({"items":[{"id":"jr1","runner":"r1","result":"failed","started_at":"2026-01-01T00:00:00Z",)"
                      R"("duration_ms":10,"message":"timeout"}]})")}}},
      {.name = "journey run-show",
       .args = {"journey", "run-show", "jr1"},
       .exchanges = {{.target = "/api/v1/journey-runs/jr1", .reply = json_reply(200, kJourneyRun)}}},
      {.name = "journey try",
       .args = {"journey", "try", "journeys/login.toml"},
       .files =
           {{"journeys/login.toml",
             "apiVersion = \"v1\"\nkind = \"Journey\"\n\n[metadata]\nname = \"login\"\nowner = "
             "\"web\"\n\n[spec]\ninterval = \"5m\"\ntimeout = \"30s\"\nselector = { matchLabels = { runner = \"eu\" } "
             "}\nscript = \"await page.goto(startUrl);\"\nbrowser = { startUrl = \"https://app.example/login\" }\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tools/journeys/try",
                      .reply = json_reply(
                          200, R"({"journey":"login","result":"failed","duration_ms":100,"runner":{"name":"r1"},)"
                               R"("message":"step 2 failed","output":"log line\n","steps":[{"result":"passed",)"
                               R"("name":"open","line":3},{"result":"failed","name":"click","error":"no button"}]})")}},
       .status = 3},
      {.name = "journey explore start",
       .args = {"journey", "explore", "start", "https://a.example"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/explore-sessions",
                      .reply = json_reply(
                          200, R"({"session":{"id":"s1","runner":{"name":"r1"},"expires_at":"2026-01-01T00:00:00Z"},)"
                               R"("result":"passed","url":"https://a.example","title":"A","snapshot":"Welcome\n"})")}}},
      {.name = "journey explore do",
       .args = {"journey", "explore", "do", "x()", "--session", "s1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/explore-sessions/s1/do",
                      .reply = json_reply(
                          200, R"({"result":"failed","line":1,"message":"no such element","app":"calc","title":"Calc",)"
                               R"("output":"out\n","snapshot":"7\n"})")}},
       .status = 3},
      {.name = "journey explore snapshot",
       .args = {"journey", "explore", "snapshot"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = json_reply(200, R"({"items":[{"id":"s1"}]})")},
                     {.method = "POST",
                      .target = "/api/v1/explore-sessions/s1/do",
                      .reply = json_reply(
                          200,
                          R"({"result":"passed","url":"https://a.example","title":"A","snapshot":"Welcome\n"})")}}},
      {.name = "journey explore stop",
       .args = {"journey", "explore", "stop"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = json_reply(200, R"({"items":[{"id":"s1"}]})")},
                     {.method = "DELETE",
                      .target = "/api/v1/explore-sessions/s1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "journey explore list",
       .args = {"journey", "explore", "list"},
       .exchanges = {{.target = "/api/v1/explore-sessions",
                      .reply = json_reply(
                          200, R"({"items":[{"id":"s1","runner":{"name":"r1"},"start_url":"https://a.example",)"
                               R"("expires_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "journey explore runners",
       .args = {"journey", "explore", "runners"},
       .exchanges = {{.target = "/api/v1/explore-runners",
                      .reply = json_reply(
                          200, R"({"items":[{"name":"r1","paired":true,"online":true,"open_sessions":1,"sessions":2,)"
                               R"("last_seen_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "journey explore pair",
       .args = {"journey", "explore", "pair"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/explore-pairings",
                      .reply = json_reply(
                          200, R"({"expires_at":"2026-01-01T00:00:00Z","command":"wickctl-runner pair abc"})")}}},
      {.name = "usage list",
       .args = {"usage", "list"},
       .exchanges = {{.target = "/api/v1/agents?kind=glimmerwick-agent",
                      .reply = json_reply(
                          200,
                          R"({"items":[{"host_name":"web","runner":{"usage":{"last_collection":"2026-01-01T00:00:00Z",)"
                          R"("products":["excel"],"error":"none"}}}]})")}},
       .status = 3},
      {.name = "usage show",
       .args = {"usage", "show", "web"},
       .exchanges =
           {{.target = "/api/v1/agents/web",
             .reply = json_reply(
                 200, R"({"id":"a1","host_name":"web","runner":{"usage":{"last_collection":"2026-01-01T00:00:00Z",)"
                      R"("products":["excel"],"error":"none"}}})")},
            {.target = "/api/v1/agents/a1/config",
             .reply = json_reply(
                 200, R"({"content":"{\"usage\": {\"object\": \"o\", \"interval\": \"1h\", \"port\": 9,)"
                      R"( \"unmapped\": \"keep\", \"products\": [{\"name\": \"excel\", \"match\": [\"excel.exe\"]}],)"
                      R"( \"web\": {\"domains\": [\"a.example\"]}}}"})")}}},
      {.name = "catalog search",
       .args = {"catalog", "search", "cpu", "--version", "1.30"},
       .exchanges = {{.target = "/api/v1/catalog/telegraf/1.30/plugins?q=cpu",
                      .reply = json_reply(
                          200, R"({"items":[{"section":"inputs","plugin":"cpu","since":"1.0","deprecated":false,)"
                               R"("description":"CPU"}]})")}}},
      {.name = "catalog show",
       .args = {"catalog", "show", "telegraf", "inputs.cpu"},
       .exchanges =
           {{.target = "/api/v1/catalog/bundles",
             .reply = json_reply(200, R"({"items":[{"agent_kind":"telegraf","version":"1.30"}]})")},
            {.target = "/api/v1/catalog/telegraf/1.30/plugins/inputs/cpu",
             .reply = json_reply(
                 200,
                 R"({"section":"inputs","plugin":"cpu","description":"CPU usage\nper core","since":"1.0",)"
                 R"("deprecated":false,"schema":{"required":["percpu"],"properties":{"percpu":{"type":"boolean",)"
                 R"("default":"yes","description":"per core\nor not"}}},"sample":"[[inputs.cpu]]\n  percpu = true\n"})")}}},
      {.name = "user list",
       .args = {"user", "list"},
       .exchanges = {{.target = "/api/v1/users?limit=1000",
                      .reply =
                          json_reply(200, R"({"items":[{"id":"u1","kind":"human","display_name":"Ann","subject":"ann",)"
                                          R"("email":"ann@x","teams":["ops"],"disabled":false}]})")}}},
      {.name = "user add",
       .args = {"user", "add", "bob"},
       .exchanges = {{.method = "POST", .target = "/api/v1/users", .reply = json_reply(200, R"({"id":"u2"})")}}},
      {.name = "user disable",
       .args = {"user", "disable", "ann"},
       .exchanges = {{.target = "/api/v1/users?q=ann&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"u1","subject":"ann"}]})")},
                     {.method = "PATCH", .target = "/api/v1/users/u1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "user enable",
       .args = {"user", "enable", "ann"},
       .exchanges = {{.target = "/api/v1/users?q=ann&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"u1","subject":"ann"}]})")},
                     {.method = "PATCH", .target = "/api/v1/users/u1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "team list",
       .args = {"team", "list"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(
                          200, R"({"items":[{"slug":"ops","display_name":"Ops","source":"local","external_id":"x",)"
                               R"("id":"t1"}]})")}}},
      {.name = "team show",
       .args = {"team", "show", "ops"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t1","slug":"ops"}]})")},
                     {.target = "/api/v1/teams/t1",
                      .reply = json_reply(
                          200, R"({"slug":"ops","display_name":"Ops","source":"local","external_id":"x","id":"t1",)"
                               R"("members":[{"display_name":"Ann","subject":"ann","email":"a@x","id":"u1"}]})")}}},
      {.name = "team create",
       .args = {"team", "create", "ops"},
       .exchanges = {{.method = "POST", .target = "/api/v1/teams", .reply = json_reply(200, R"({"id":"t1"})")}}},
      {.name = "team update",
       .args = {"team", "update", "ops"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t1","slug":"ops"}]})")},
                     {.method = "PATCH", .target = "/api/v1/teams/t1", .reply = json_reply(200, R"({"id":"t1"})")}}},
      {.name = "team delete",
       .args = {"team", "delete", "ops"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t1","slug":"ops"}]})")},
                     {.method = "DELETE", .target = "/api/v1/teams/t1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "team member add",
       .args = {"team", "member", "add", "ops", "ann"},
       .exchanges =
           {{.target = "/api/v1/teams?limit=1000", .reply = json_reply(200, R"({"items":[{"id":"t1","slug":"ops"}]})")},
            {.target = "/api/v1/users?q=ann&limit=1000",
             .reply = json_reply(200, R"({"items":[{"id":"u1","subject":"ann"}]})")},
            {.method = "PUT", .target = "/api/v1/teams/t1/members/u1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "team member remove",
       .args = {"team", "member", "remove", "ops", "ann"},
       .exchanges = {{.target = "/api/v1/teams?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t1","slug":"ops"}]})")},
                     {.target = "/api/v1/users?q=ann&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"u1","subject":"ann"}]})")},
                     {.method = "DELETE",
                      .target = "/api/v1/teams/t1/members/u1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "role-binding list",
       .args = {"role-binding", "list"},
       .exchanges = {{.target = "/api/v1/role-bindings",
                      .reply = json_reply(
                          200, R"({"items":[{"id":"rb1","subject_kind":"user","subject_id":"u1","role":"viewer",)"
                               R"("scope":{"tenant":true},"expires_at":"2026-01-01T00:00:00Z","expired":false,)"
                               R"("review_due":"2026-02-01","reviewed_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "role-binding create",
       .args = {"role-binding", "create", "--team", "ops", "--role", "viewer", "--tenant"},
       .exchanges =
           {{.target = "/api/v1/teams?limit=1000", .reply = json_reply(200, R"({"items":[{"id":"t1","slug":"ops"}]})")},
            {.method = "POST", .target = "/api/v1/role-bindings", .reply = json_reply(200, R"({"id":"rb1"})")}}},
      {.name = "role-binding review",
       .args = {"role-binding", "review", "rb1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/role-bindings/rb1/review",
                      .reply = json_reply(200, R"({"id":"rb1"})")}}},
      {.name = "role-binding delete",
       .args = {"role-binding", "delete", "rb1"},
       .exchanges = {{.method = "DELETE",
                      .target = "/api/v1/role-bindings/rb1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "connection list",
       .args = {"connection", "list"},
       .exchanges = {{.target = "/api/v1/connections",
                      .reply = json_reply(
                          200, R"({"items":[{"name":"ldap","kind":"ldap","label_keys":["env"],"enabled":true,)"
                               R"("last_run":{"state":"applied"},"held_run":{"id":"h"}}]})")}}},
      {.name = "connection show",
       .args = {"connection", "show", "ldap"},
       .exchanges = {{.target = "/api/v1/connections/ldap", .reply = json_reply(200, kConnection)}}},
      {.name = "connection create",
       .args = {"connection", "create", "c.json"},
       .files = {{"c.json", "{}"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections",
                      .reply = json_reply(200, R"({"name":"ldap"})")}}},
      {.name = "connection update",
       .args = {"connection", "update", "ldap", "c.json"},
       .files = {{"c.json", "{}"}},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/connections/ldap",
                      .reply = json_reply(200, R"({"name":"ldap"})")}}},
      {.name = "connection delete",
       .args = {"connection", "delete", "ldap"},
       .exchanges = {{.method = "DELETE",
                      .target = "/api/v1/connections/ldap",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "connection runs",
       .args = {"connection", "runs", "ldap"},
       .exchanges = {{.target = "/api/v1/connections/ldap/runs",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kInventoryRun + R"(]})")}}},
      {.name = "connection run",
       .args = {"connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .reply = json_reply(200, R"({"id":"op1","kind":"run","state":"succeeded"})")},
                     {.target = "/api/v1/connections/ldap/runs?limit=1",
                      .reply = json_reply(200, std::string(R"({"items":[)") + kInventoryRun + R"(]})")}}},
      {.name = "connection run --no-wait",
       .args = {"--no-wait", "connection", "run", "ldap"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/run",
                      .reply = json_reply(200, R"({"id":"op1","state":"running"})")}}},
      {.name = "connection apply",
       .args = {"connection", "apply", "ldap", "run1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/runs/run1/apply",
                      .reply = json_reply(200, kInventoryRun)}}},
      {.name = "connection discard",
       .args = {"connection", "discard", "ldap", "run1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/ldap/runs/run1/discard",
                      .reply = json_reply(200, R"({"state":"discarded"})")}}},
      {.name = "connection cloud-manage",
       .args = {"connection", "cloud-manage", "c", "renew"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/grafana-cloud/manage",
                      .reply = json_reply(200, R"({"state":"ok"})")}}},
      {.name = "connection cloud-export",
       .args = {"connection", "cloud-export", "c", "layers/g.toml", "metrics"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/grafana-cloud/export",
                      .reply = json_reply(200, R"({"step":"writer","secret":"gc","change_set_id":"cs1"})")}}},
      {.name = "connection cloud-export route",
       .args = {"connection", "cloud-export", "c", "layers/g.toml", "metrics"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/c/grafana-cloud/export",
                      .reply = json_reply(200, R"({"step":"route","route":"r1","change_set_id":"cs1"})")}}},
      {.name = "connector list",
       .args = {"connector", "list"},
       .exchanges = {{.target = "/api/v1/connectors",
                      .reply = json_reply(
                          200,
                          R"({"items":[{"name":"k8s","online":true,"version":"1","assurance":"mtls","instances":3,)"
                          R"("last_seen_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "connector show",
       .args = {"connector", "show", "c1"},
       .exchanges = {{.target = "/api/v1/connectors/c1",
                      .reply = json_reply(
                          200,
                          R"({"name":"k8s","id":"c1","online":true,"version":"1","platform":"eks","assurance":"mtls",)"
                          R"("last_seen_at":"2026-01-01T00:00:00Z","workloads":[{"name":"w","managed":true,)"
                          R"("replicas":2,"ready_replicas":1,"pods":[{}]}],"conditions":[{"type":"Ready",)"
                          R"("message":"fine"}],"instance_list":[{"host":"p1","workload":"w","health":"ok",)"
                          R"("sync":"in_sync","version":"1","flags":["x"]}]})")}}},
      {.name = "connector forget",
       .args = {"connector", "forget", "ns/k8s"},
       .exchanges =
           {{.target = "/api/v1/connectors", .reply = json_reply(200, R"({"items":[{"name":"ns/k8s","id":"c1"}]})")},
            {.method = "DELETE", .target = "/api/v1/connectors/c1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "connector workloads",
       .args = {"connector", "workloads"},
       .exchanges = {{.target = "/api/v1/workloads",
                      .reply = json_reply(
                          200,
                          R"({"items":[{"name":"w","state":"ok","reason":"fine","desired":{"spec":{"version":"1"}},)"
                          R"("applied":"1","status":{"ready_replicas":1,"replicas":2},"removed":false}]})")}}},
      {.name = "service-account list",
       .args = {"service-account", "list"},
       .exchanges =
           {{.target = "/api/v1/service-accounts",
             .reply = json_reply(
                 200, R"({"items":[{"id":"s1","name":"bot","owner":"ops","created_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "service-account create",
       .args = {"service-account", "create", "bot"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/service-accounts",
                      .reply = json_reply(200, R"({"id":"s1"})")}}},
      {.name = "service-account delete",
       .args = {"service-account", "delete", "bot"},
       .exchanges = {{.target = "/api/v1/service-accounts",
                      .reply = json_reply(200, R"({"items":[{"id":"s1","name":"bot"}]})")},
                     {.method = "DELETE",
                      .target = "/api/v1/service-accounts/s1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "token list",
       .args = {"token", "list"},
       .exchanges = {{.target = "/api/v1/tokens",
                      .reply = json_reply(
                          200, R"({"items":[{"id":"t1","name":"ci","prefix":"wkt_ab","owner":"ann","roles":["viewer"],)"
                               R"("expires_at":"2026-01-01T00:00:00Z","last_used_at":"2026-01-01T00:00:00Z",)"
                               R"("revoked":false}]})")}}},
      {.name = "token create",
       .args = {"token", "create", "ci"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tokens",
                      .reply = json_reply(200, R"({"token":"wkt_new","name":"ci","id":"t1"})")}}},
      {.name = "token revoke",
       .args = {"token", "revoke", "t1"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/tokens/t1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "enrollment-token list",
       .args = {"enrollment-token", "list"},
       .exchanges = {{.target = "/api/v1/enrollment-tokens",
                      .reply = json_reply(
                          200, R"({"items":[{"id":"e1","name":"ci","agent_kind":"telegraf","labels":{"env":"prod"},)"
                               R"("uses":1,"max_uses":2,"expires_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "enrollment-token create",
       .args = {"enrollment-token", "create", "ci", "--kind", "telegraf"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/enrollment-tokens",
                      .reply = json_reply(200, R"({"token":"wke_new","name":"ci","id":"e1"})")}}},
      {.name = "enrollment-token revoke",
       .args = {"enrollment-token", "revoke", "ci"},
       .exchanges = {{.target = "/api/v1/enrollment-tokens",
                      .reply = json_reply(200, R"({"items":[{"id":"e1","name":"ci"}]})")},
                     {.method = "DELETE",
                      .target = "/api/v1/enrollment-tokens/e1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "trust-anchor list",
       .args = {"trust-anchor", "list"},
       .exchanges =
           {{.target = "/api/v1/trust-anchors",
             .reply = json_reply(
                 200, R"({"items":[{"id":"ta1","name":"corp","subject":"CN=corp","not_after":"2030-01-01T00:00:00Z",)"
                      R"("crl_url":"http://crl","host_mapping":"cn"}]})")}}},
      {.name = "trust-anchor create",
       .args = {"trust-anchor", "create", "corp", "--ca-cert", "ca.pem"},
       .files = {{"ca.pem", "-----BEGIN CERTIFICATE-----\nAA==\n-----END CERTIFICATE-----\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/trust-anchors",
                      .reply = json_reply(200, R"({"id":"ta1"})")}}},
      {.name = "trust-anchor delete",
       .args = {"trust-anchor", "delete", "corp"},
       .exchanges =
           {{.target = "/api/v1/trust-anchors", .reply = json_reply(200, R"({"items":[{"id":"ta1","name":"corp"}]})")},
            {.method = "DELETE", .target = "/api/v1/trust-anchors/ta1", .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "zone list",
       .args = {"zone", "list"},
       .exchanges = {{.target = "/api/v1/network-zones",
                      .reply =
                          json_reply(200, R"({"items":[{"id":"z1","cidr":"10.0.0.0/8","labels":{"site":"lab"}}]})")}}},
      {.name = "zone create",
       .args = {"zone", "create", "10.0.0.0/8", "site=lab"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/network-zones",
                      .reply = json_reply(200, R"({"cidr":"10.0.0.0/8","id":"z1"})")}}},
      {.name = "zone delete",
       .args = {"zone", "delete", "10.0.0.0/8"},
       .exchanges = {{.target = "/api/v1/network-zones",
                      .reply = json_reply(200, R"({"items":[{"cidr":"10.0.0.0/8","id":"z1"}]})")},
                     {.method = "DELETE",
                      .target = "/api/v1/network-zones/z1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "audit events",
       .args = {"audit", "events"},
       .exchanges =
           {{.target = "/api/v1/audit/events?limit=1000",
             .reply = json_reply(
                 200, R"({"items":[{"ts":"2026-01-01T00:00:00Z","actor":"ann","action":"delete","object_kind":"host",)"
                      R"("object_id":"web","detail":{"why":"gone"}}]})")}}},
      {.name = "audit sink list",
       .args = {"audit", "sink", "list"},
       .exchanges = {{.target = "/api/v1/audit/sinks",
                      .reply = json_reply(
                          200, R"({"items":[{"id":"s1","kind":"syslog","config":{"host":"h"},"cursor_seq":3,)"
                               R"("lag":0,"last_error":"none"}]})")}}},
      {.name = "audit sink create",
       .args = {"audit", "sink", "create", "s.json"},
       .files = {{"s.json", "{}"}},
       .exchanges = {{.method = "POST", .target = "/api/v1/audit/sinks", .reply = json_reply(200, R"({"id":"s1"})")}}},
      {.name = "audit sink update",
       .args = {"audit", "sink", "update", "s1", "s.json"},
       .files = {{"s.json", "{}"}},
       .exchanges = {{.method = "PATCH",
                      .target = "/api/v1/audit/sinks/s1",
                      .reply = json_reply(200, R"({"id":"s1"})")}}},
      {.name = "audit sink delete",
       .args = {"audit", "sink", "delete", "s1"},
       .exchanges = {{.method = "DELETE",
                      .target = "/api/v1/audit/sinks/s1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "assistant providers get",
       .args = {"assistant", "providers", "get"},
       .exchanges = {{.target = "/api/v1/assistant/providers",
                      .reply = json_reply(
                          200, R"({"items":[{"name":"p","kind":"openai","base_url":"https://llm","api_key_set":true,)"
                               R"("enabled":true,"models":["m"]}]})")}}},
      {.name = "assistant providers set",
       .args = {"assistant", "providers", "set", "p.json"},
       .files = {{"p.json", "[]"}},
       .exchanges = {{.target = "/api/v1/assistant/providers", .reply = json_reply(200, R"({"items":[]})")},
                     {.method = "PUT",
                      .target = "/api/v1/assistant/providers",
                      .reply = json_reply(200, R"({"items":[{"name":"p"}]})")}}},
      {.name = "tenant show",
       .args = {"tenant", "show"},
       .exchanges = {{.target = "/api/v1/tenant",
                      .reply = json_reply(
                          200, R"({"slug":"acme","display_name":"Acme","state":"active","usage":{"hosts":3},)"
                               R"("limits":{"hosts":10,"agents":20}})")}}},
      {.name = "platform tenant list",
       .args = {"platform", "tenant", "list"},
       .exchanges = {{.target = "/api/v1/platform/tenants?limit=1000",
                      .reply = json_reply(
                          200, R"({"items":[{"slug":"acme","display_name":"Acme","state":"active","id":"t-1",)"
                               R"("created_at":"2026-01-01T00:00:00Z"}]})")}}},
      {.name = "platform tenant show",
       .args = {"platform", "tenant", "show", "acme"},
       .exchanges = {{.target = "/api/v1/platform/tenants?q=acme&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t-1","slug":"acme"}]})")},
                     {.target = "/api/v1/platform/tenants/t-1",
                      .reply = json_reply(200, R"({"slug":"acme","display_name":"Acme","plan":{"name":"gold"}})")}}},
      {.name = "platform tenant update",
       .args = {"platform", "tenant", "update", "acme", "t.json"},
       .files = {{"t.json", "{}"}},
       .exchanges = {{.target = "/api/v1/platform/tenants?q=acme&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t-1","slug":"acme"}]})")},
                     {.method = "PATCH",
                      .target = "/api/v1/platform/tenants/t-1",
                      .reply = json_reply(200, R"({"ok":"yes"})")}}},
      {.name = "platform tenant delete",
       .args = {"platform", "tenant", "delete", "acme"},
       .exchanges = {{.target = "/api/v1/platform/tenants?q=acme&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"t-1","slug":"acme"}]})")},
                     {.method = "DELETE",
                      .target = "/api/v1/platform/tenants/t-1",
                      .reply = json_reply(200, R"({"state":"deleting"})")}}},
      {.name = "platform catalog import",
       .args = {"platform", "catalog", "import", "b.tar.gz"},
       .files = {{"b.tar.gz", "x"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/platform/catalog/bundles",
                      .reply =
                          json_reply(202, R"({"id":"op1","kind":"import","state":"failed","error":"bad bundle"})")}},
       .status = 3},
      {.name = "platform audit",
       .args = {"platform", "audit"},
       .exchanges =
           {{.target = "/api/v1/platform/audit/events?limit=1000",
             .reply = json_reply(
                 200,
                 R"({"items":[{"ts":"2026-01-01T00:00:00Z","actor":"ann","action":"delete","object_kind":"tenant",)"
                 R"("object_id":"t-1"}]})")}}},
      {.name = "changeset submit",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kAtRevision4),
       .exchanges =
           {{.method = "POST",
             .target = "/api/v1/change-sets",
             .reply = json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})")},
            {.method = "POST",
             .target = "/api/v1/change-sets/cs-1/validate",
             .reply = json_reply(202, R"({"id":"op1","kind":"validate","state":"succeeded"})")},
            {.target = "/api/v1/change-sets/cs-1",
             .reply = json_reply(200, std::string(R"({"number":12,"validation":{"ok":true,"diagnostics":[)") +
                                          kDiagnostic + R"(]},"validated":true,"digest":"d1"})")},
            {.method = "POST",
             .target = "/api/v1/change-sets/cs-1/submit",
             .reply = json_reply(
                 200, std::string(R"({"number":12,"state":"in_review","approved":true,"validation":{"diagnostics":[)") +
                          kDiagnostic + R"(]}})")}}},
      {.name = "changeset submit, validation failed",
       .args = {"changeset", "submit", "-m", "t"},
       .files = working_copy(kAtRevision4),
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets",
                      .reply = json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})")},
                     {.method = "POST",
                      .target = "/api/v1/change-sets/cs-1/validate",
                      .reply = json_reply(202, R"({"id":"op1","kind":"validate","state":"succeeded"})")},
                     {.target = "/api/v1/change-sets/cs-1",
                      .reply = json_reply(200, std::string(R"({"number":12,"validation":{"ok":false,"diagnostics":[)") +
                                                   kDiagnostic + R"(]},"validated":false})")}},
       .status = 3},
      {.name = "changeset submit --no-wait",
       .args = {"--no-wait", "changeset", "submit", "-m", "t"},
       .files = working_copy(kAtRevision4),
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/change-sets",
                      .reply = json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})")},
                     {.method = "POST",
                      .target = "/api/v1/change-sets/cs-1/validate",
                      .reply = json_reply(202, R"({"id":"op1","kind":"validate","state":"queued"})")}}},
      {.name = "token create, a token out of its alphabet",
       .args = {"token", "create", "ci"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tokens",
                      .reply = json_reply(200, R"({"token":"not a token","name":"ci","id":"t1"})")}},
       .status = 1},
      {.name = "enrollment-token create, a token out of its alphabet",
       .args = {"enrollment-token", "create", "ci", "--kind", "telegraf"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/enrollment-tokens",
                      .reply = json_reply(200, R"({"token":"not a token","name":"ci","id":"e1"})")}},
       .status = 1},
      {.name = "journey try --out",
       .args = {"journey", "try", "journeys/login.toml", "--out", "out"},
       .files =
           {{"journeys/login.toml",
             "apiVersion = \"v1\"\nkind = \"Journey\"\n\n[metadata]\nname = \"login\"\nowner = "
             "\"web\"\n\n[spec]\ninterval = \"5m\"\ntimeout = \"30s\"\nselector = { matchLabels = { runner = \"eu\" } "
             "}\nscript = \"await page.goto(startUrl);\"\nbrowser = { startUrl = \"https://app.example/login\" }\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tools/journeys/try",
                      .reply = json_reply(
                          200, R"({"journey":"login","result":"passed","duration_ms":100,"runner":{"name":"r1"},)"
                               R"("evidence":[{"part":"shot.png","data":"iVBORw==","text":"a screenshot"}]})")}}},
      {.name = "journey try --out, data not Base64",
       .args = {"journey", "try", "journeys/login.toml", "--out", "out"},
       .files =
           {{"journeys/login.toml",
             "apiVersion = \"v1\"\nkind = \"Journey\"\n\n[metadata]\nname = \"login\"\nowner = "
             "\"web\"\n\n[spec]\ninterval = \"5m\"\ntimeout = \"30s\"\nselector = { matchLabels = { runner = \"eu\" } "
             "}\nscript = \"await page.goto(startUrl);\"\nbrowser = { startUrl = \"https://app.example/login\" }\n"}},
       .exchanges =
           {{.method = "POST",
             .target = "/api/v1/tools/journeys/try",
             .reply = json_reply(
                 200, R"({"journey":"login","result":"passed","runner":{"name":"r1"},"evidence":[{"part":"shot.png",)"
                      R"("data":"***"}]})")}},
       .status = 1},
      {.name = "journey run-show --evidence",
       .args = {"journey", "run-show", "jr1", "--evidence", "ev"},
       .exchanges = {{.target = "/api/v1/journey-runs/jr1", .reply = json_reply(200, kJourneyRun)},
                     {.target = "/api/v1/journey-runs/jr1/evidence/0", .reply = binary_reply("PNG")}}},
      {.name = "connection cloud-setup",
       .args = {"connection", "cloud-setup", "c"},
       .exchanges = {{.target = "/api/v1/connections/c/grafana-cloud", .reply = json_reply(200, R"({"stack":"s"})")}}},
      {.name = "connection cloud-discover",
       .args = {"connection", "cloud-discover", "d.json"},
       .files = {{"d.json", "{}"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/connections/grafana-cloud/discover",
                      .reply = json_reply(200, R"({"found":"x"})")}}},
      {.name = "a refusal with diagnostics",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000",
                      .reply = json_reply(
                          422, std::string(R"({"title":"Unprocessable","detail":"bad","code":"x.y","diagnostics":[)") +
                                   kDiagnostic + R"(]})")}},
       .status = 3},
      {.name = "a refusal as text",
       .args = {"hosts"},
       .exchanges = {{.target = "/api/v1/hosts?limit=1000", .reply = text_reply(400, "bad request")}},
       .status = 1},
      {.name = "spec pull",
       .args = {"spec", "pull", "fresh"},
       .exchanges = {{.target = "/api/v1/spec/revisions/latest", .reply = json_reply(200, R"({"revision":4})")},
                     {.target = revision_archive_target(4),
                      .reply = revision_archive_reply({{"layers/a.toml", "x\n"}})}}},
      {.name = "rebase, the recorded change set still open",
       .args = {"rebase"},
       .files = working_copy(
           "{\"revision\": 4, \"change_set\": {\"id\": \"cs-1\", \"number\": 12, \"state\": \"draft\"}}\n"),
       .exchanges = {{.target = "/api/v1/spec/revisions/latest", .reply = json_reply(200, R"({"revision":5})")},
                     {.target = "/api/v1/change-sets/cs-1",
                      .reply = json_reply(200, R"({"id":"cs-1","state":"open"})")},
                     {.target = revision_archive_target(5),
                      .reply = revision_archive_reply({{"layers/a.toml", "x\n"}, {"layers/b.toml", "c\n"}})}}},
      {.name = "restore",
       .args = {"restore", "--revision", "2", "layers/a.toml"},
       .files = working_copy(kAtRevision4),
       .exchanges =
           {{.target = "/api/v1/spec/revisions/2/files?path=layers%2Fa.toml",
             .reply = ScriptedReply{.status = 200, .headers = {{"content-type", "application/toml"}}, .body = "z\n"}}}},
  };
  // The braced list above is copied into the vector, as elements of an initializer list are
  // constant and cannot be moved out, so the cost of building the table is paid twice but just in
  // the first call. What goes out is a constant reference: a caller that wants other arguments or
  // replies copies them from the entry first, which leaves the shared table as it is for the next
  // user.
  return conversations;
}

// Keeps just the reply of each exchange and drops its method and target, so the position in the
// result is all that links a reply to its request. For "changeset show" the result is kChangeSet's
// reply and then kReviews's. The replies are copies: a caller may cut one short, change its status
// or remove the last one before passing them to run_conversation, and the table stays the same. A
// conversation without exchanges gives an empty list.
std::vector<ScriptedReply> replies_of(const CommandConversation& c) {
  std::vector<ScriptedReply> replies;
  // Walking forward and appending is what preserves the request order. In "agent tap" the three
  // replies are the host, the new tap with the id t1 and the poll of that tap; reversed, the first
  // request would be paired with the tap's events and no agent id would be known. The exchange is
  // bound by constant reference, so the reply is copied once, when it is pushed.
  for (const Exchange& e : c.exchanges) replies.push_back(e.reply);
  return replies;
}

namespace {

// Writes the conversation's files under `dir`.
void write_conversation_files(const CommandConversation& c, const std::filesystem::path& dir) {
  // A conversation that lists no files makes this loop do nothing, and the directory stays empty.
  // The paths must be relative: joining a directory with an absolute path gives the absolute path
  // alone, which would write outside `dir`. Files are written in list order.
  for (const ScenarioFile& file : c.files) {
    // Many entries name files in nested directories that a new temporary directory lacks. For
    // "root/etc/default/vector" this makes root, root/etc and root/etc/default in one call. For a
    // plain name such as "recs.json" the parent is `dir` itself, and asking for a directory that
    // is already there is not an error. This overload throws if a directory cannot be made, so a
    // set-up failure stops the run and is not mistaken for a failure of the command.
    std::filesystem::create_directories((dir / file.path).parent_path());
    // By now the parent directory is there, so a deep path such as
    // ".glimmerwick/base/layers/a.toml" can be written like a flat one. The path is joined in the
    // same way as on the line before; the two have to agree, or the file would go to a directory
    // that was not prepared.
    write_test_file(dir / file.path, file.content);
  }
}

}  // namespace

// Takes from `c` just its files and its standard input. The arguments and replies come from the
// parameters, so `c.args`, `c.exchanges` and `c.status` play no part here, and nothing is compared
// with them; judging the result is left to the caller. To play a conversation exactly as it is
// written, pass `c.args` and `replies_of(c)`. To try a variant, such as the same command with one
// more option or with a damaged reply, pass changed copies and keep `c` for its set-up.
InProcessRun run_conversation(const CommandConversation& c, const std::vector<std::string>& args,
                              const std::vector<ScriptedReply>& replies) {
  // A named local, so it lives through the whole return expression below and is destroyed once the
  // run is over. An unnamed temporary would be gone at the end of its own statement, before the
  // command could use the directory. The function does not hand the object on, so a caller should
  // take what it needs from the returned run and not count on the directory afterwards.
  const TempDir dir;
  // Has to come before the run, because the command reads these files while it works: "inventory
  // push" needs recs.json, and "changeset submit" compares the working files with those under
  // .glimmerwick. Without them the command would fail before it made the requests that the replies
  // are meant for.
  write_conversation_files(c, dir.path());
  // The directory passed here is the one the files were written to, which is what makes relative
  // arguments such as "recs.json" or "journeys/login.toml" fit. The standard input comes from the
  // conversation and not from a parameter; "secret set" is the entry that fills it, with the
  // secret's value and a line end, and the other entries leave the default.
  return run_in_process(args, replies, dir.path(), c.stdin_text);
}

// The variant for callers that supply the HTTP side and the output themselves, for instance a
// transport that fails part way or a writer that refuses bytes. No replies are passed, so what the
// command receives depends wholly on `transport`; the exchanges in `c` are not consulted. As in
// the other overload, `c` gives just the files and standard input. `out` is a reference, so the
// writer remains the caller's and has to stay alive until the call returns. The type of the third
// argument selects the overload.
InProcessRun run_conversation(const CommandConversation& c, const std::vector<std::string>& args,
                              std::shared_ptr<const HttpTransport> transport, ByteWriter& out) {
  // This overload has a directory of its own as well, so what one run leaves behind, such as the
  // t.env of "agent enroll" or the "out" directory of "journey try", is not found by the next run
  // of the same conversation. A shared directory would make the outcome depend on the order of the
  // runs.
  const TempDir dir;
  // Both overloads set up their files through this one helper, so the same conversation starts
  // from the same state whichever is used. A change to how files are laid out belongs in the
  // helper and not in one of the two callers.
  write_conversation_files(c, dir.path());
  // The parameter owns a share of the transport and gives it up here, which avoids one more copy
  // of the pointer; `transport` must not be used after this. A caller that wants to look at the
  // transport once the run is over should keep a shared pointer of its own, as the one passed in
  // may be the last. `out` comes after the standard input, the one argument that the call in the
  // other overload does not have.
  return run_in_process(args, std::move(transport), dir.path(), c.stdin_text, out);
}

// Gives the subcommand names of an argument list joined by spaces, as the grammar sees them.
// Options and operands drop out, wherever they stand: with `changeset` and `validate` as
// subcommands, {"--no-wait", "changeset", "validate", "12"} gives "changeset validate". Taking the
// first words of the list would go wrong there, because the option comes first. This allows
// different conversations of one command to be grouped under the same path. Arguments that do not
// parse give a message in place of a path, so the caller gets a string in either case.
std::string command_path_of(const std::vector<std::string>& args) {
  // Building the grammar costs more than most runs: one serves them all.
  static const CommandDef grammar = cli_command();
  // The parsed result is kept in a local because the loop below walks through pointers into it;
  // they are valid only while `matches` lives. The grammar it is parsed with is static and lasts
  // longer than any call. The parse runs no command, so no files, replies or transport are needed
  // to get a path.
  const Result<Matches> matches = parse_command_line(grammar, args, no_variables);
  // Has to come before the result is dereferenced, as there are no matches to read after a failed
  // parse. The parser's error is put in the returned text, so a comparison with an expected path
  // fails and shows the reason at the same time. The opening parenthesis sets it apart from a list
  // of subcommand names. A caller that collects paths should be aware that such a message is an
  // ordinary string and would be collected like the rest.
  if (!matches) return "(does not parse: " + matches.error().to_string() + ")";
  std::string path;
  for (const Matches* m = &*matches; m->subcommand_name() != nullptr; m = m->subcommand_matches()) {
    // The loop starts at the top level and goes one level deeper each time, stopping at the level
    // that has no subcommand, so the name is read before the step down. The space goes in front of
    // a name and only if the path already has text, which leaves none at either end. For {"audit",
    // "sink", "list"}, with three nested subcommands, the path grows from empty to "audit", "audit
    // sink" and "audit sink list".
    path += (path.empty() ? "" : " ") + *m->subcommand_name();
  }
  // Empty if the arguments parse but name no subcommand, since the loop then ends before its first
  // pass. That differs from a parse failure, which has already returned its message above.
  return path;
}

}  // namespace wick
