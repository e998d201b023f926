// The agent subcommands in process, against a scripted transport: the
// requests they send, in order, and what they print.
#include "commands/agent/agent_command.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "api/usage_error.h"
#include "commands/testing/fake_server_context.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// The space in the id makes the encoding visible: the paths below must hold "a%201".
const char* const kTelegrafHost = R"({"agents": [{"id": "a 1", "kind": "telegraf"}]})";
// The kind that the diagnostics commands need and that sends `logs` to the components.
const char* const kElasticHost = R"({"agents": [{"id": "e1", "kind": "elastic-agent"}]})";

// A tap of the one agent on host "web", with the grammar's defaults.
AgentTap tap_on_web() {
  AgentTap tap;
  tap.ref.host = "web";
  return tap;
}

// One request in a form that compares and prints easily. A missing body and an empty one look the
// same here.
struct Sent {
  std::string request;  // "METHOD path"
  std::string body;     // "" when none
};

// Copies the fake transport's record of requests, oldest first, so index 0 is the host lookup when
// a command starts with one.
std::vector<Sent> sent(const FakeServerContext& f) {
  std::vector<Sent> out;
  for (const ApiRequest& r : f.fake->sent()) {
    out.push_back({std::string(method_text(r.method)) + " " + r.path, r.body.value_or("")});
  }
  return out;
}

// Runs one row per subcommand and checks the exact requests, output and status. The expected
// requests leave out the host lookup, which is the same in each row and is checked separately.
TEST(AgentCommand, RequestsAndTextPerSubcommand) {
  struct Case {
    const char* name;
    AgentCommand command;
    std::vector<std::string> replies;  // after the host reply
    std::vector<Sent> requests;        // after the host GET
    std::string out;
    int status = 0;
  };
  // No kind is given, which is enough because the host reply lists a single agent.
  const AgentRef web{"web", std::nullopt};
  const std::vector<Case> cases = {
      {"config defaults to desired", AgentConfig{web}, {R"({"content": "x"})"},
       {{"GET /api/v1/agents/a%201/config?which=desired", ""}}, "x"},
      {"config served", AgentConfig{web, false, true, false}, {"{}"},
       {{"GET /api/v1/agents/a%201/config?which=served", ""}}, ""},
      {"config applied", AgentConfig{web, false, false, true}, {"{}"},
       {{"GET /api/v1/agents/a%201/config?which=applied", ""}}, ""},
      {"pipeline query in order", AgentPipeline{web}, {"{}"},
       {{"GET /api/v1/agents/a%201/pipeline?which=applied&measure=received&minutes=15", ""}},
       "artifact:      -\nhistory:       -\nlatest sample: -\nID  SECTION  TYPE  INSTANCE\n\nedges:\n"
       "SOURCE  OUTPUT  TARGET\n"},
      {"live done", AgentLive{web}, {R"({"state": "done"})"}, {{"GET /api/v1/agents/a%201/live", ""}},
       "state:   done\nversion: -\nerror:   -\nID  TYPE  RECEIVED  SENT  OUTPUTS\n", 0},
      {"live not done", AgentLive{web}, {R"({"state": "running"})"}, {{"GET /api/v1/agents/a%201/live", ""}},
       "state:   running\nversion: -\nerror:   -\nID  TYPE  RECEIVED  SENT  OUTPUTS\n", 3},
      {"live without state", AgentLive{web}, {"[]"}, {{"GET /api/v1/agents/a%201/live", ""}},
       "state:   -\nversion: -\nerror:   -\nID  TYPE  RECEIVED  SENT  OUTPUTS\n", 3},
      {"restart", AgentRestart{web}, {R"({"id": "r1"})"}, {{"POST /api/v1/agents/a%201/restart", "{}"}},
       "restart requested (r1)\n"},
      {"logs level upper-cased", AgentLogs{web, "debug"}, {"{}"},
       {{"GET /api/v1/agents/a%201/logs?level=DEBUG", ""}}, "TIME  LEVEL  SOURCE  INSTANCE  MESSAGE\n"},
      {"logs without level", AgentLogs{web, std::nullopt}, {"{}"}, {{"GET /api/v1/agents/a%201/logs", ""}},
       "TIME  LEVEL  SOURCE  INSTANCE  MESSAGE\n"},
      {"events", AgentEvents{web}, {"{}"}, {{"GET /api/v1/agents/a%201/events", ""}},
       "TIME  FIELD  FROM  TO  DETAIL\n"},
      {"approve with labels", AgentApprove{web, {"env=prod", "team=a=b", "env=dev"}}, {R"({"ignored": 1})"},
       {{"POST /api/v1/agents/a%201/approve", R"({"labels":{"env":"dev","team":"a=b"}})"}},
       "approved telegraf agent on web\n"},
      {"approve without labels", AgentApprove{web, {}}, {"null"},
       {{"POST /api/v1/agents/a%201/approve", R"({"labels":{}})"}}, "approved telegraf agent on web\n"},
      {"quarantine", AgentQuarantine{web, "leak"}, {"{}"},
       {{"POST /api/v1/agents/a%201/quarantine", R"({"reason":"leak"})"}}, "quarantined telegraf agent on web\n"},
      {"release", AgentRelease{web}, {"{}"}, {{"DELETE /api/v1/agents/a%201/quarantine", ""}},
       "released telegraf agent on web\n"},
      {"action settings", AgentAction{web, "settings", {"log_level=debug"}}, {R"({"type": "SETTINGS", "id": "q"})"},
       {{"POST /api/v1/agents/a%201/actions", R"({"data":{"log_level":"debug"},"type":"SETTINGS"})"}},
       "queued SETTINGS action q\n"},
      {"action upgrade without data", AgentAction{web, "upgrade", {}}, {"{}"},
       {{"POST /api/v1/agents/a%201/actions", R"({"data":{},"type":"UPGRADE"})"}}, "queued - action -\n"},
      {"revoke-credential", AgentRevokeCredential{web}, {"{}"},
       {{"POST /api/v1/agents/a%201/revoke-credential", "{}"}},
       "revoked the credential of the telegraf agent on web\n"},
      {"forget", AgentForget{web}, {""}, {{"DELETE /api/v1/agents/a%201", ""}},
       "forgot the telegraf agent on web\n"},
  };
  for (const Case& c : cases) {
    // A fresh context per row keeps replies, requests and output from leaking into the next one.
    FakeServerContext f;
    // Replies are queued in the order the command will ask: the host record first, then the row's
    // own.
    f.fake->reply(200, kTelegrafHost);
    for (const std::string& r : c.replies) f.fake->reply(200, r);
    // The sleep function does nothing, so no row can slow the test down.
    auto status = run_agent_command(f.ctx, c.command, [](auto) {});
    ASSERT_TRUE(status) << c.name << ": " << status.error().to_string();
    EXPECT_EQ(*status, c.status) << c.name;
    EXPECT_EQ(f.out.text(), c.out) << c.name;
    const std::vector<Sent> all = sent(f);
    // Must be an ASSERT, as the loop below indexes `all` by the row's expected requests. The extra
    // one is the host lookup.
    ASSERT_EQ(all.size(), c.requests.size() + 1) << c.name;
    EXPECT_EQ(all[0].request, "GET /api/v1/hosts/web") << c.name;
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      EXPECT_EQ(all[i + 1].request, c.requests[i].request) << c.name;
      EXPECT_EQ(all[i + 1].body, c.requests[i].body) << c.name;
    }
  }
}

// The confirmation is built by the client, so nothing of the server's {"server": "reply"} may show
// up in the output.
TEST(AgentCommand, ConfirmationsInJsonModeAreMessageAndOk) {
  FakeServerContext f;
  f.ctx.json = true;
  f.fake->reply(200, kTelegrafHost).reply(200, R"({"server": "reply"})");
  auto status = run_agent_command(f.ctx, AgentRelease{{"web", std::nullopt}}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(f.out.text(), "{\n  \"message\": \"released telegraf agent on web\",\n  \"ok\": true\n}\n");
}

// The exit status depends on the state and not on the output format, and the reply is still
// printed when the status is 3.
TEST(AgentCommand, LiveIsThreeInJsonModeToo) {
  FakeServerContext f;
  f.ctx.json = true;
  f.fake->reply(200, kTelegrafHost).reply(200, R"({"state": "failed"})");
  auto status = run_agent_command(f.ctx, AgentLive{{"web", std::nullopt}}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(f.out.text(), "{\n  \"state\": \"failed\"\n}\n");
}

// Rows whose command must stop after the host lookup, with nothing printed and no request to the
// agent's own URL. They cover bad KEY=VALUE words, a record without a usable id and an ambiguous
// host.
TEST(AgentCommand, FailuresBeforeTheirRequest) {
  struct Case {
    const char* name;
    std::string host_reply;
    AgentCommand command;
    std::string message;
    // True when the error must carry a `UsageError` as its cause, which sets mistakes in the
    // arguments apart from problems with the host's agents.
    bool usage;
  };
  const std::vector<Case> cases = {
      {"approve word without =", kTelegrafHost, AgentApprove{{"web", std::nullopt}, {"env"}},
       "expected KEY=VALUE, got \"env\"", true},
      {"action data with empty key", kTelegrafHost, AgentAction{{"web", std::nullopt}, "settings", {"=x"}},
       "expected KEY=VALUE, got \"=x\"", true},
      {"agent without a text id", R"({"agents": [{"kind": "vector", "id": 7}]})", AgentForget{{"web", std::nullopt}},
       "the vector agent on web has no id", false},
      {"agent without id or kind", R"({"agents": [{}]})", AgentRelease{{"web", std::nullopt}},
       "the - agent on web has no id", false},
      {"two agents and no kind", R"({"agents": [{"id": "a", "kind": "telegraf"}, {"id": "b", "kind": "vector"}]})",
       AgentShow{{"web", std::nullopt}}, "host web has several agents; give --kind", false},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // Just the host reply is queued, since a second request would already be wrong.
    f.fake->reply(200, c.host_reply);
    auto status = run_agent_command(f.ctx, c.command, [](auto) {});
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.error().to_string(), c.message) << c.name;
    EXPECT_EQ(status.error().cause<UsageError>() != nullptr, c.usage) << c.name;
    // Compares the whole list, so an additional request fails the row as much as a missing one.
    EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/hosts/web"}) << c.name;
    EXPECT_EQ(f.out.text(), "") << c.name;
  }
}

// The same kind of host reply that is an error without a kind works once one is given, and the
// events are read from the vector agent "v", not from the first in the list.
TEST(AgentCommand, KindChoosesAmongSeveralAgents) {
  FakeServerContext f;
  f.fake->reply(200, R"({"agents": [{"id": "t", "kind": "telegraf"}, {"id": "v", "kind": "vector"}]})")
      .reply(200, "{}");
  auto status = run_agent_command(f.ctx, AgentEvents{{"web", AgentKind::Vector}}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(f.requests(), (std::vector<std::string>{"GET /api/v1/hosts/web", "GET /api/v1/agents/v/events"}));
}

// The level "debug" is given on purpose: it must not appear in the request, as components are read
// without a level.
TEST(AgentCommand, LogsOfAnElasticAgentReadItsComponents) {
  FakeServerContext f;
  f.fake->reply(200, kElasticHost).reply(200, "{}");
  auto status = run_agent_command(f.ctx, AgentLogs{{"web", std::nullopt}, "debug"}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(f.requests(), (std::vector<std::string>{"GET /api/v1/hosts/web", "GET /api/v1/agents/e1/components"}));
  EXPECT_EQ(f.out.text(), "COMPONENT  UNIT  TYPE  STATE  UPDATED  MESSAGE\n");
}

// Follows one tap through queued, running, done with events and done without. The first two polls
// are followed by a pause, the third is not, and the fourth ends the command, which makes six
// requests with the host lookup and the POST.
TEST(AgentTap, PollsUntilDoneWithoutEvents) {
  FakeServerContext f;
  // The tap id holds a slash to show that it is encoded, and `next` is 1.5 in the running reply to
  // show that a value that is not an integer leaves the cursor at 0. Only the 7 of the first done
  // reply moves it.
  f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})")
      .reply(200, R"({"id": "t/1"})")
      .reply(200, R"({"state": "queued"})")
      .reply(200, R"({"state": "running", "next": 1.5})")
      .reply(200, R"({"state": "done", "next": 7, "events": [
                       {"event": {"event": {"b": 1, "a": [1, 2]}, "component": "in"}},
                       {"event": {"component": "in"}}]})")
      .reply(200, R"({"state": "done", "events": []})");
  // Records the pauses in place of waiting, so their number and length can be checked.
  std::vector<std::chrono::milliseconds> waits;
  AgentTap tap = tap_on_web();
  auto status = run_agent_command(f.ctx, tap, [&](auto d) { waits.push_back(d); });
  ASSERT_TRUE(status) << status.error().to_string();
  EXPECT_EQ(*status, 0);
  // Object keys come out sorted, so "a" precedes "b" although the reply has them the other way
  // round. The second event has no inner `event` and prints as null.
  EXPECT_EQ(f.out.text(), "{\"a\":[1,2],\"b\":1}\nnull\n");
  // Two entries for the queued and running polls; an entry for the done poll would mean a needless
  // wait before the last request.
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(1)}));
  const std::vector<Sent> all = sent(f);
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[1].request, "POST /api/v1/agents/v1/taps");
  // Pins the default values of the tap arguments as they go over the wire, including the explicit
  // null for `max_events`.
  EXPECT_EQ(all[1].body,
            R"({"inputs":[],"interval_ms":500,"limit":5,"max_events":null,"outputs":[],"seconds":10})");
  EXPECT_EQ(all[2].request, "GET /api/v1/agents/v1/taps/t%2F1?after=0");
  EXPECT_EQ(all[3].request, "GET /api/v1/agents/v1/taps/t%2F1?after=0");
  EXPECT_EQ(all[4].request, "GET /api/v1/agents/v1/taps/t%2F1?after=0");
  // The last poll asks for what follows 7, the cursor from the reply before it.
  EXPECT_EQ(all[5].request, "GET /api/v1/agents/v1/taps/t%2F1?after=7");
}

// In JSON mode the line keeps `component` next to the inner event, where text mode would print
// {"x":1} alone. It also checks that values set by the caller replace the defaults in the request
// body.
TEST(AgentTap, JsonModePrintsTheWholeEventMember) {
  FakeServerContext f;
  f.ctx.json = true;
  f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})")
      .reply(200, R"({"id": "t1"})")
      .reply(200, R"({"state": "done", "events": [{"event": {"event": {"x": 1}, "component": "in"}}]})")
      .reply(200, R"({"state": "done"})");
  AgentTap tap = tap_on_web();
  tap.outputs = {"route.keep"};
  tap.limit = 7;
  tap.interval_ms = 100;
  tap.seconds = 0;
  tap.max_events = 50;
  // Both polls answer "done", so the sleep function must not be called at all.
  auto status = run_agent_command(f.ctx, tap, [](auto) { FAIL() << "no wait after done"; });
  ASSERT_TRUE(status);
  EXPECT_EQ(f.out.text(), "{\"component\":\"in\",\"event\":{\"x\":1}}\n");
  EXPECT_EQ(sent(f)[1].body,
            R"({"inputs":[],"interval_ms":100,"limit":7,"max_events":50,"outputs":["route.keep"],"seconds":0})");
}

// States that are neither done, running nor queued become the error message. The rows cover a
// server error text, the fallback text, a missing state shown as "?" and a reply that is not an
// object.
TEST(AgentTap, OtherStatesEndTheCommand) {
  struct Case {
    std::string reply;
    std::string message;
  };
  const std::vector<Case> cases = {
      {R"({"state": "failed", "error": "pod gone", "events": [{"event": {"event": 1}}]})", "tap failed: pod gone"},
      {R"({"state": "expired"})", "tap expired: the connector did not run it"},
      {R"({"error": "boom"})", "tap ?: boom"},
      {R"([])", "tap ?: the connector did not run it"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    // The POST is answered with {}, so the tap has no id and the single poll goes to an empty last
    // segment.
    f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})").reply(200, "{}").reply(200, c.reply);
    auto status = run_agent_command(f.ctx, tap_on_web(), [](auto) {});
    ASSERT_FALSE(status) << c.message;
    EXPECT_EQ(status.error().to_string(), c.message);
    // An id that is not a text leaves the segment empty.
    EXPECT_EQ(f.requests().back(), "GET /api/v1/agents/v1/taps/?after=0");
  }
}

// Gives the diagnostics tests a temporary directory and a fake server whose working directory is
// that one, so relative bundle names land there and not where the test was started.
class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override { f.ctx.cwd = dir.path(); }
  TempDir dir;
  FakeServerContext f;
};

// With the flag set the CPU metric is named in `additional_metrics`; without it `data` is an empty
// object, not a missing member.
TEST_F(Diagnostics, RequestAndList) {
  f.fake->reply(200, kElasticHost).reply(200, R"({"id": "d1"})");
  ASSERT_TRUE(run_agent_command(f.ctx, DiagnosticsCommand(DiagnosticsRequest{"web", true}), [](auto) {}));
  EXPECT_EQ(sent(f)[1].request, "POST /api/v1/agents/e1/actions");
  EXPECT_EQ(sent(f)[1].body, R"({"data":{"additional_metrics":["CPU"]},"type":"REQUEST_DIAGNOSTICS"})");
  EXPECT_EQ(f.out.text(), "requested diagnostics d1 from web\n");

  // A second context, because the first has already used up its replies and holds the earlier
  // output.
  FakeServerContext plain;
  plain.fake->reply(200, kElasticHost).reply(200, "{}");
  ASSERT_TRUE(run_agent_command(plain.ctx, DiagnosticsCommand(DiagnosticsRequest{"web", false}), [](auto) {}));
  EXPECT_EQ(sent(plain)[1].body, R"({"data":{},"type":"REQUEST_DIAGNOSTICS"})");
}

// The host has an agent, but not of the needed kind. The lookup must refuse it and not fall back
// on the telegraf one.
TEST_F(Diagnostics, DiagnosticsActOnTheElasticAgentOnly) {
  f.fake->reply(200, kTelegrafHost);
  auto status = run_agent_command(f.ctx, DiagnosticsCommand(DiagnosticsList{"web"}), [](auto) {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().to_string(), "host web has no elastic-agent agent");
}

// Checks which name the bundle is written under: `--out` first, then the last component of the
// server's `file_name`, then a fixed default when that leaves nothing usable.
TEST_F(Diagnostics, DownloadChoosesTheFileName) {
  struct Case {
    const char* name;
    // Spliced into the JSON directly after the `action_id` value, so a non-empty one has to begin
    // with a comma.
    std::string item_extra;  // members of the matching item besides action_id
    std::optional<std::string> out;
    std::string file;  // relative to the directory
  };
  // In these raw strings a double backslash is a JSON escape for one backslash. "../x/y\diag.zip"
  // therefore ends up as "diag.zip", which shows that both kinds of slash count as separators.
  const std::vector<Case> cases = {
      {"no file name", "", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"directories dropped", R"(, "file_name": "../x/y\\diag.zip")", std::nullopt, "diag.zip"},
      {"name that is only a directory", R"(, "file_name": "x/")", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"dot-dot", R"(, "file_name": "a/..")", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"non-text name", R"(, "file_name": 5)", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"name with a NUL", R"(, "file_name": "a\u0000b.zip")", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"--out wins", R"(, "file_name": "diag.zip")", "mine.zip", "mine.zip"},
  };
  for (const Case& c : cases) {
    FakeServerContext run;
    run.ctx.cwd = dir.path();
    // The list has an item with a numeric id, which must be skipped, and two with the id "a/1".
    // The first of those two must win, so "second.zip" is never the name.
    run.fake->reply(200, kElasticHost)
        .reply(200, R"({"items": [{"action_id": 1}, {"action_id": "a/1")" + c.item_extra +
                        R"(}, {"action_id": "a/1", "file_name": "second.zip"}]})")
        .reply(200, "PK-bytes");
    auto status = run_agent_command(run.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a/1", c.out}),
                                    [](auto) {});
    ASSERT_TRUE(status) << c.name << ": " << status.error().to_string();
    const std::filesystem::path file = dir.path() / c.file;
    // The size is that of the body "PK-bytes", which is 8 characters long.
    EXPECT_EQ(run.out.text(), "wrote " + file.string() + " (8 bytes)\n") << c.name;
    EXPECT_EQ(run.requests().back(), "GET /api/v1/agents/e1/diagnostics/a%2F1/bundle") << c.name;
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << c.name;
    // The mask keeps the permission bits: the owner may read and write, nobody else has access.
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
    // Several rows expect the same default name, so a file left behind could hide a row that wrote
    // nothing.
    std::filesystem::remove(file);
  }
}

// Two requests are the host lookup and the list; a third would be the bundle, which must not be
// fetched for an unknown action.
TEST_F(Diagnostics, DownloadWithoutAMatchingRequestAsksForNoBundle) {
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "other"}]})");
  auto status = run_agent_command(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", std::nullopt}),
                                  [](auto) {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().to_string(), "no diagnostics request a1 on web");
  EXPECT_EQ(f.requests().size(), 2u);
}

// The download itself succeeds and the write fails, so the system's error must come back
// unchanged, with no "wrote" line and no partial file.
TEST_F(Diagnostics, AnUnwritableBundleIsTheErrorAndLeavesNothing) {
  // A file where the bundle's directory should be: no user can write there.
  write_test_file(dir.path() / "taken", "x");
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "a1"}]})").reply(200, "bytes");
  auto status = run_agent_command(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", "taken/b.zip"}),
                                  [](auto) {});
  ASSERT_FALSE(status);
  // Error 20 is ENOTDIR on Linux: "taken" is a regular file used as a directory in "taken/b.zip".
  EXPECT_EQ(status.error().to_string(), "Not a directory (os error 20)");
  EXPECT_EQ(f.out.text(), "");
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path());
  // Lists the whole directory, so a stray temporary file under any name would also fail the test.
  EXPECT_EQ(left, std::vector<std::filesystem::path>{dir.path() / "taken"});
}

// An existing file must end up with just the new content and with mode 0600, whatever it had
// before. The path given is absolute here, unlike in the other tests.
TEST_F(Diagnostics, AnExistingBundleIsReplacedOwnerOnly) {
  const std::filesystem::path file = dir.path() / "b.zip";
  // Longer than the new bundle, so old bytes left at the end would show. The file is then made
  // readable to others, so that 0600 can come only from the download.
  write_test_file(file, "an older and longer bundle");
  ::chmod(file.c_str(), 0644);
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "a1"}]})").reply(200, "new");
  ASSERT_TRUE(run_agent_command(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", file.string()}),
                                [](auto) {}));
  EXPECT_EQ(read_test_file(file), "new");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file may stay beside the bundle after a successful write.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.zip.tmp"));
}

// When the output name is a symbolic link, the link must survive and the file it points to must
// get the new bytes.
TEST_F(Diagnostics, ASymbolicLinkIsWrittenThroughNotReplaced) {
  const std::filesystem::path target = dir.path() / "target.zip";
  write_test_file(target, "old");
  std::filesystem::create_symlink(target, dir.path() / "link.zip");
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "a1"}]})").reply(200, "new bytes");
  auto status = run_agent_command(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", "link.zip"}),
                                  [](auto) {});
  ASSERT_TRUE(status) << status.error().to_string();
  // `is_symlink` looks at the link itself without following it, so it would be false if a regular
  // file had taken the link's place.
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.zip"));
  EXPECT_EQ(read_test_file(target), "new bytes");
}

}  // namespace
}  // namespace wick
