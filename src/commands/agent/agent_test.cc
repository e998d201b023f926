// The `agents` and `agent` families in process: their grammar and readers,
// the requests their subcommands send against a scripted transport, in
// order, and what they print.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "commands/agent/agent_family.h"
#include "commands/agent/agent_render.h"
#include "commands/agent/shared/agent_rows.h"
#include "commands/framework/command_context.h"
#include "commands/testing/fake_server_context.h"
#include "commands/testing/listing_renderers.h"
#include "commands/testing/render_harness.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"
#include "core/testing/variables.h"
#include "grammar/command_def.h"
#include "grammar/parse_error.h"
#include "grammar/parser.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

// Checks the two command families at three depths. The grammar tests parse lines against the small
// root built here and read the matches into typed arguments. The command tests hand such typed
// values straight to run_agent_subcommand with a FakeServerContext, whose replies must be queued
// in the order the requests will come, the host lookup first. The rendering tests skip requests
// and feed JSON replies to the renderers and formatters. Waiting is passed in as a callback, so
// the tap tests can record or forbid pauses without spending the time.
CommandDef fixture_root() {
  CommandDef root("wickctl");
  CommandDef agents("agents");
  augment_agents_command(agents);
  CommandDef agent("agent");
  // Makes a bare `agent` a refusal. `agents` is not given this, since on its own it is the
  // listing.
  agent.require_subcommand();
  augment_agent_command(agent);
  root.subcommand(std::move(agents)).subcommand(std::move(agent));
  return root;
}

// The parse of `line`, or the parser's refusal.
Result<Matches> parse_agent_line(const std::vector<std::string>& line) {
  // The line begins with the family name, not with the program name; the root command stands for
  // the latter. The grammar is built anew for each parse, so no state passes between lines.
  return parse_command_line(fixture_root(), line, no_variables);
}

// Puts "agent" before the given words, parses the line, and runs the family's reader on the
// matches below it. A refusal by the parser or the reader comes back as the error, so callers can
// test either through the one result.
Result<AgentCommand> agent_command(const std::vector<std::string>& rest) {
  std::vector<std::string> line = {"agent"};
  line.insert(line.end(), rest.begin(), rest.end());
  WICK_ASSIGN(Matches m, parse_agent_line(line));
  // The dereference relies on the line starting with "agent": a successful parse then has matches
  // for that subcommand.
  WICK_ASSIGN(std::any command, read_agent_command(*m.subcommand_matches()));
  // The cast must name the exact type the reader stored; any other type makes std::any_cast throw
  // std::bad_any_cast.
  return std::any_cast<AgentCommand>(std::move(command));
}

// The counterpart for `agents`. An empty `rest` is a valid line here and reads as a listing
// without filters.
Result<AgentsArgs> agents_args(const std::vector<std::string>& rest) {
  std::vector<std::string> line = {"agents"};
  line.insert(line.end(), rest.begin(), rest.end());
  WICK_ASSIGN(Matches m, parse_agent_line(line));
  WICK_ASSIGN(std::any args, read_agents_command(*m.subcommand_matches()));
  return std::any_cast<AgentsArgs>(std::move(args));
}

// The numeric rows sit one step outside their ranges: 4 and 61 for minutes, 0 and 101 for the
// limit, 99 and 10001 for the interval. RangeBoundsAreAccepted holds the values just inside, so a
// change of a bound must touch both tests.
TEST(AgentGrammar, RefusedLinesAreUsageFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> line;
  };
  // Several rows guard rules between options rather than single values: --cert and --key come as a
  // pair, --reuse needs --out, and --desired excludes --applied. 4294967296 is 2^32, the first
  // number that no longer fits in 32 bits.
  const std::vector<Case> cases = {
      {"agent alone shows its help", {"agent"}},
      {"agent diagnostics alone shows its help", {"agent", "diagnostics"}},
      {"minutes below the range", {"agent", "pipeline", "h", "--minutes", "4"}},
      {"minutes above the range", {"agent", "pipeline", "h", "--minutes", "61"}},
      {"limit 0", {"agent", "tap", "h", "--limit", "0"}},
      {"limit 101", {"agent", "tap", "h", "--limit", "101"}},
      {"interval 99", {"agent", "tap", "h", "--interval-ms", "99"}},
      {"interval 10001", {"agent", "tap", "h", "--interval-ms", "10001"}},
      {"seconds beyond 32 bits", {"agent", "tap", "h", "--seconds", "4294967296"}},
      {"two flags of the which group", {"agent", "config", "h", "--desired", "--applied"}},
      {"kind compared with case", {"agent", "show", "h", "--kind", "Vector"}},
      {"measure outside its list", {"agent", "pipeline", "h", "--measure", "bytes"}},
      {"quarantine without a reason", {"agent", "quarantine", "h"}},
      {"action without ACTION", {"agent", "action", "h"}},
      {"show without HOST", {"agent", "show"}},
      {"diagnostics takes no --kind", {"agent", "diagnostics", "list", "h", "--kind", "vector"}},
      {"download without ACTION", {"agent", "diagnostics", "download", "h"}},
      {"summary without --by", {"agents", "summary"}},
      {"summary after an option of agents", {"agents", "--health", "ok", "summary", "--by", "health"}},
      {"summary takes one kind", {"agents", "summary", "--by", "health", "--kind", "vector,telegraf"}},
      {"one bad part of a comma-split kind", {"agents", "--kind", "vector,Telegraf"}},
      {"unknown subcommand", {"agent", "reboot", "h"}},
      {"enroll kinds match with case", {"agent", "enroll", "Telegraf", "--token", "t"}},
      {"elastic-agent cannot be enrolled", {"agent", "enroll", "elastic-agent", "--token", "t"}},
      {"enroll without a token", {"agent", "enroll", "telegraf"}},
      {"--cert without --key", {"agent", "enroll", "telegraf", "--token", "t", "--cert", "c"}},
      {"--key without --cert", {"agent", "enroll", "telegraf", "--token", "t", "--key", "k"}},
      {"--reuse without --out", {"agent", "enroll", "telegraf", "--token", "t", "--reuse"}},
  };
  for (const Case& c : cases) {
    auto m = parse_agent_line(c.line);
    ASSERT_FALSE(m) << c.name;
    // The refusal travels as the cause of a general error, so it has to be looked up by type. The
    // null check after it keeps the last expectation from dereferencing nothing.
    const ParseError* refusal = m.error().cause<ParseError>();
    ASSERT_NE(refusal, nullptr) << c.name;
    EXPECT_EQ(refusal->exit_status(), 2) << c.name << ": " << refusal->text();
  }
}

// Reads one line with just the required words and one with the options filled in, so a default and
// a given value are seen for the same fields.
TEST(AgentGrammar, EnrollOptions) {
  auto bare = agent_command({"enroll", "vector", "--token", "wke_1"});
  ASSERT_TRUE(bare) << bare.error().to_string();
  const auto& b = std::get<AgentEnroll>(*bare);
  EXPECT_EQ(b.agent, EnrollKind::Vector);
  EXPECT_EQ(b.token, "wke_1");
  EXPECT_EQ(b.root, "/");
  EXPECT_FALSE(b.reuse);
  // An option left out is nullopt, while --hostname "" further down reads as an empty string. The
  // two must stay distinct, or a later step could not tell "not given" from "given as empty".
  EXPECT_EQ(b.hostname, std::nullopt);

  // --cert appears with --key and --reuse with --out because the grammar refuses either half on
  // its own, or --reuse without its partner.
  auto full =
      agent_command({"enroll", "glimmerwick-agent", "--token", "t", "--cert", "c", "--key", "k", "--out", "o",
                     "--reuse", "--root", "r", "--ca-cert", "ca", "--hostname", "", "--agent-url", "https://x:8444/"});
  ASSERT_TRUE(full) << full.error().to_string();
  const auto& f = std::get<AgentEnroll>(*full);
  EXPECT_EQ(f.agent, EnrollKind::GlimmerwickAgent);
  EXPECT_EQ(f.cert, "c");
  EXPECT_EQ(f.key, "k");
  EXPECT_EQ(f.out, "o");
  EXPECT_TRUE(f.reuse);
  EXPECT_EQ(f.root, "r");
  EXPECT_EQ(f.ca_cert, "ca");
  EXPECT_EQ(f.hostname, "");
  EXPECT_EQ(f.agent_url, "https://x:8444/");
}

TEST(AgentGrammar, RangeBoundsAreAccepted) {
  // Both ends of the range belong to it: 5 and 60 parse, while 4 and 61 are refused.
  for (const char* minutes : {"5", "60"}) {
    auto c = agent_command({"pipeline", "h", "--minutes", minutes});
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(std::get<AgentPipeline>(*c).minutes, std::stoul(minutes));
  }
  for (const char* ms : {"100", "10000"}) {
    auto c = agent_command({"tap", "h", "--interval-ms", ms, "--limit", "100"});
    ASSERT_TRUE(c) << c.error().to_string();
    EXPECT_EQ(std::get<AgentTap>(*c).interval_ms, std::stoul(ms));
  }
  // 4294967295 is 2^32 - 1, the largest value a 32-bit count holds. Zero for --max-events is
  // accepted and stays a value of its own, apart from the nullopt of an option left out.
  auto big = agent_command({"tap", "h", "--seconds", "4294967295", "--max-events", "0"});
  ASSERT_TRUE(big);
  EXPECT_EQ(std::get<AgentTap>(*big).seconds, 4294967295u);
  EXPECT_EQ(std::get<AgentTap>(*big).max_events, 0u);
}

// The defaults pinned here are the ones the request tests later expect in query strings and
// bodies, for example minutes=15 and "interval_ms":500.
TEST(AgentGrammar, DefaultsAndLists) {
  auto pipeline = agent_command({"pipeline", "web-1"});
  ASSERT_TRUE(pipeline);
  const auto& p = std::get<AgentPipeline>(*pipeline);
  EXPECT_EQ(p.ref.host, "web-1");
  EXPECT_EQ(p.ref.kind, std::nullopt);
  EXPECT_EQ(p.which, "applied");
  EXPECT_EQ(p.measure, "received");
  EXPECT_EQ(p.minutes, 15u);

  // --of may be repeated but is not split at commas: "a,b" stays one output and "c" is added as
  // the second. This differs from --kind and --by of the `agents` family, which do split.
  auto tap = agent_command({"tap", "web-1", "--kind", "vector", "--of", "a,b", "--of", "c", "--into", "in"});
  ASSERT_TRUE(tap);
  const auto& t = std::get<AgentTap>(*tap);
  EXPECT_EQ(t.ref.kind, AgentKind::Vector);
  EXPECT_EQ(t.outputs, (std::vector<std::string>{"a,b", "c"}));
  EXPECT_EQ(t.inputs, (std::vector<std::string>{"in"}));
  EXPECT_EQ(t.limit, 5u);
  EXPECT_EQ(t.interval_ms, 500u);
  EXPECT_EQ(t.seconds, 10u);
  EXPECT_EQ(t.max_events, std::nullopt);

  auto config = agent_command({"config", "h"});
  ASSERT_TRUE(config);
  const auto& c = std::get<AgentConfig>(*config);
  // The reader leaves the three flags false and does not pick a default. The choice of "desired"
  // falls later, when the request is made, as the first row of RequestsAndTextPerSubcommand shows.
  EXPECT_FALSE(c.desired || c.served || c.applied);

  // Labels are kept as typed; they are taken apart at the first = when the command runs. That is
  // why a word without = passes the grammar and fails later.
  auto approve = agent_command({"approve", "h", "env=prod", "team=a=b"});
  ASSERT_TRUE(approve);
  EXPECT_EQ(std::get<AgentApprove>(*approve).labels, (std::vector<std::string>{"env=prod", "team=a=b"}));
  auto bare_approve = agent_command({"approve", "h"});
  ASSERT_TRUE(bare_approve);
  EXPECT_TRUE(std::get<AgentApprove>(*bare_approve).labels.empty());

  auto action = agent_command({"action", "h", "upgrade"});
  ASSERT_TRUE(action);
  EXPECT_EQ(std::get<AgentAction>(*action).action, "upgrade");
  EXPECT_TRUE(std::get<AgentAction>(*action).data.empty());

  auto download = agent_command({"diagnostics", "download", "h", "act-1"});
  ASSERT_TRUE(download);
  // The command is nested two deep: AgentCommand holds a DiagnosticsCommand, which in turn holds
  // the download. Both layers have to be unwrapped.
  const auto& d = std::get<DiagnosticsDownload>(std::get<DiagnosticsCommand>(*download));
  EXPECT_EQ(d.action, "act-1");
  EXPECT_EQ(d.out, std::nullopt);
  auto request = agent_command({"diagnostics", "request", "h"});
  ASSERT_TRUE(request);
  EXPECT_FALSE(std::get<DiagnosticsRequest>(std::get<DiagnosticsCommand>(*request)).cpu);
}

TEST(AgentsGrammar, FilterAndSummary) {
  // Kinds from one comma-separated word and from a repeated option end up in a single list, in the
  // order typed. --health is not split: "a,b" stays one text. A sort value that starts with a
  // hyphen must be taken as a value, not as an option.
  auto listing =
      agents_args({"--kind", "vector,telegraf", "--kind", "logstash", "--health", "a,b", "--sort", "-host_name"});
  ASSERT_TRUE(listing) << listing.error().to_string();
  EXPECT_EQ(listing->filter.kind,
            (std::vector<AgentKind>{AgentKind::Vector, AgentKind::Telegraf, AgentKind::Logstash}));
  EXPECT_EQ(listing->filter.health, "a,b");
  EXPECT_EQ(listing->sort, "-host_name");
  EXPECT_FALSE(listing->summary);

  auto bare = agents_args({});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->filter.kind.empty());
  // Filters left out are unset rather than empty, and `summary` being unset is what marks a plain
  // listing.
  EXPECT_FALSE(bare->filter.selector || bare->filter.health || bare->sort || bare->summary);

  // The groups of both --by options join into one ordered list, health, version, zone; that order
  // matters because it becomes the order of the group_by query and of the columns.
  auto summary = agents_args({"summary", "--by", "health,version", "--by", "zone", "--kind", "vector"});
  ASSERT_TRUE(summary) << summary.error().to_string();
  // Fatal on failure, since the lines below dereference the optional.
  ASSERT_TRUE(summary->summary);
  EXPECT_EQ(summary->summary->by, (std::vector<std::string>{"health", "version", "zone"}));
  EXPECT_EQ(summary->summary->kind, AgentKind::Vector);
}

// The id "a 1" holds a space so that each request path built from it shows whether the id was
// encoded, as a%201.
const char* const kTelegrafHost = R"({"agents": [{"id": "a 1", "kind": "telegraf"}]})";
const char* const kElasticHost = R"({"agents": [{"id": "e1", "kind": "elastic-agent"}]})";

// A tap of the one agent on host "web", with the grammar's defaults.
AgentTap tap_on_web() {
  // Just the host is set; what the other fields hold comes from the initialisers of AgentTap,
  // which have to agree with the grammar's defaults.
  AgentTap tap;
  tap.ref.host = "web";
  return tap;
}

struct Sent {
  std::string request;  // "METHOD path"
  std::string body;     // "" when none
};

// Flattens the recorded requests into comparable text. An absent body and an empty one both become
// "", so a comparison on this form cannot tell them apart.
std::vector<Sent> sent(const FakeServerContext& f) {
  std::vector<Sent> out;
  for (const ApiRequest& r : f.fake->sent()) {
    out.push_back({std::string(method_text(r.method)) + " " + r.path, r.body.value_or("")});
  }
  return out;
}

// Covers one success path per row: the requests after the host lookup, the text printed and the
// exit status. A row's replies and requests leave out the host step, which the loop adds for them.
TEST(AgentCommand, RequestsAndTextPerSubcommand) {
  struct Case {
    const char* name;
    AgentCommand command;
    std::vector<std::string> replies;  // after the host reply
    std::vector<Sent> requests;        // after the host GET
    std::string out;
    // Zero unless a row says otherwise; the rows for a live state that is not done set 3.
    int status = 0;
  };
  // No kind is given, which works because the host reply lists a single agent. With several agents
  // the command would stop and ask for --kind.
  const AgentRef web{"web", std::nullopt};
  // In the AgentConfig rows the positional flags are desired, served and applied, in that order.
  // Three live rows show that nothing but the state "done" gives status 0: "running" and a missing
  // state both give 3, with the text still printed. In the approve row env is given twice and the
  // later word wins, so env=prod followed by env=dev sends "dev". An action reply without a type
  // falls back to the type asked for, UPGRADE.
  const std::vector<Case> cases = {
      {"config defaults to desired",
       AgentConfig{web},
       {R"({"content": "x"})"},
       {{"GET /api/v1/agents/a%201/config?which=desired", ""}},
       "x"},
      {"config served",
       AgentConfig{web, false, true, false},
       {"{}"},
       {{"GET /api/v1/agents/a%201/config?which=served", ""}},
       ""},
      {"config applied",
       AgentConfig{web, false, false, true},
       {"{}"},
       {{"GET /api/v1/agents/a%201/config?which=applied", ""}},
       ""},
      {"pipeline query in order",
       AgentPipeline{web},
       {"{}"},
       {{"GET /api/v1/agents/a%201/pipeline?which=applied&measure=received&minutes=15", ""}},
       "artifact:      -\nhistory:       -\nlatest sample: -\nID  SECTION  TYPE  INSTANCE\n\nedges:\n"
       "SOURCE  OUTPUT  TARGET\n"},
      {"live done",
       AgentLive{web},
       {R"({"state": "done"})"},
       {{"GET /api/v1/agents/a%201/live", ""}},
       "state:   done\nversion: -\nerror:   -\nID  TYPE  RECEIVED  SENT  OUTPUTS\n",
       0},
      {"live not done",
       AgentLive{web},
       {R"({"state": "running"})"},
       {{"GET /api/v1/agents/a%201/live", ""}},
       "state:   running\nversion: -\nerror:   -\nID  TYPE  RECEIVED  SENT  OUTPUTS\n",
       3},
      {"live without state",
       AgentLive{web},
       {"{}"},
       {{"GET /api/v1/agents/a%201/live", ""}},
       "state:   -\nversion: -\nerror:   -\nID  TYPE  RECEIVED  SENT  OUTPUTS\n",
       3},
      {"restart",
       AgentRestart{web},
       {R"({"id": "r1"})"},
       {{"POST /api/v1/agents/a%201/restart", "{}"}},
       "restart requested (r1)\n"},
      {"logs level upper-cased",
       AgentLogs{web, "debug"},
       {"{}"},
       {{"GET /api/v1/agents/a%201/logs?level=DEBUG", ""}},
       "TIME  LEVEL  SOURCE  INSTANCE  MESSAGE\n"},
      {"logs without level",
       AgentLogs{web, std::nullopt},
       {"{}"},
       {{"GET /api/v1/agents/a%201/logs", ""}},
       "TIME  LEVEL  SOURCE  INSTANCE  MESSAGE\n"},
      {"events",
       AgentEvents{web},
       {"{}"},
       {{"GET /api/v1/agents/a%201/events", ""}},
       "TIME  FIELD  FROM  TO  DETAIL\n"},
      {"approve with labels",
       AgentApprove{web, {"env=prod", "team=a=b", "env=dev"}},
       {R"({"ignored": 1})"},
       {{"POST /api/v1/agents/a%201/approve", R"({"labels":{"env":"dev","team":"a=b"}})"}},
       "approved telegraf agent on web\n"},
      {"approve without labels",
       AgentApprove{web, {}},
       {"null"},
       {{"POST /api/v1/agents/a%201/approve", R"({"labels":{}})"}},
       "approved telegraf agent on web\n"},
      {"quarantine",
       AgentQuarantine{web, "leak"},
       {"{}"},
       {{"POST /api/v1/agents/a%201/quarantine", R"({"reason":"leak"})"}},
       "quarantined telegraf agent on web\n"},
      {"release",
       AgentRelease{web},
       {"{}"},
       {{"DELETE /api/v1/agents/a%201/quarantine", ""}},
       "released telegraf agent on web\n"},
      {"action settings",
       AgentAction{web, "settings", {"log_level=debug"}},
       {R"({"type": "SETTINGS", "id": "q"})"},
       {{"POST /api/v1/agents/a%201/actions", R"({"data":{"log_level":"debug"},"type":"SETTINGS"})"}},
       "queued SETTINGS action q\n"},
      {"action upgrade without data, a reply without type: the type asked for",
       AgentAction{web, "upgrade", {}},
       {"{}"},
       {{"POST /api/v1/agents/a%201/actions", R"({"data":{},"type":"UPGRADE"})"}},
       "queued UPGRADE action -\n"},
      {"revoke-credential",
       AgentRevokeCredential{web},
       {"{}"},
       {{"POST /api/v1/agents/a%201/revoke-credential", "{}"}},
       "revoked the credential of the telegraf agent on web\n"},
      {"forget", AgentForget{web}, {""}, {{"DELETE /api/v1/agents/a%201", ""}}, "forgot the telegraf agent on web\n"},
  };
  for (const Case& c : cases) {
    // A new context per row keeps queued replies, recorded requests and output from leaking into
    // the next row.
    FakeServerContext f;
    // The host reply has to be queued before the row's own replies, as they are handed out in
    // order.
    f.fake->reply(200, kTelegrafHost);
    for (const std::string& r : c.replies) f.fake->reply(200, r);
    // The wait callback does nothing here; the commands in this table have no pauses to observe.
    auto status = run_agent_subcommand(f.ctx, c.command, [](auto) {});
    ASSERT_TRUE(status) << c.name << ": " << status.error().to_string();
    EXPECT_EQ(*status, c.status) << c.name;
    EXPECT_EQ(f.out.text(), c.out) << c.name;
    const std::vector<Sent> all = sent(f);
    // The extra one is the host lookup. The check is fatal because the loop below indexes `all` up
    // to this size, and it also catches a request too many.
    ASSERT_EQ(all.size(), c.requests.size() + 1) << c.name;
    EXPECT_EQ(all[0].request, "GET /api/v1/hosts/web") << c.name;
    for (std::size_t i = 0; i < c.requests.size(); ++i) {
      EXPECT_EQ(all[i + 1].request, c.requests[i].request) << c.name;
      EXPECT_EQ(all[i + 1].body, c.requests[i].body) << c.name;
    }
  }
}

// In JSON mode a confirmation is built by the client, with a message and ok. The server's own
// reply must not show, which is why it holds a member that would be noticed in the output.
TEST(AgentCommand, ConfirmationsInJsonModeAreMessageAndOk) {
  FakeServerContext f;
  f.ctx.json = true;
  f.fake->reply(200, kTelegrafHost).reply(200, R"({"server": "reply"})");
  auto status = run_agent_subcommand(f.ctx, AgentRelease{{"web", std::nullopt}}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(f.out.text(), "{\n  \"message\": \"released telegraf agent on web\",\n  \"ok\": true\n}\n");
}

// The exit status follows the state in the reply, not the output mode, so a script that reads the
// JSON can rely on the same 3.
TEST(AgentCommand, LiveIsThreeInJsonModeToo) {
  FakeServerContext f;
  f.ctx.json = true;
  f.fake->reply(200, kTelegrafHost).reply(200, R"({"state": "failed"})");
  auto status = run_agent_subcommand(f.ctx, AgentLive{{"web", std::nullopt}}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 3);
  EXPECT_EQ(f.out.text(), "{\n  \"state\": \"failed\"\n}\n");
}

// Each failure has to come after the host lookup and before the request that would change or read
// the agent. A row therefore queues one reply, and the request list must hold just the host GET.
TEST(AgentCommand, FailuresBeforeTheirRequest) {
  struct Case {
    const char* name;
    std::string host_reply;
    AgentCommand command;
    std::string message;
    // Tells a mistake in the user's words from a state of the host. The former carries a
    // UsageError as its cause; the latter does not.
    bool usage;
  };
  // An id must be text: the number 7 counts as no id, the same as a missing member. The check
  // comes before the path is built, since DELETE on a path without the id would address the
  // collection. A missing kind appears as "-" in the message. For KEY=VALUE words, "env" fails for
  // want of = and "=x" for its empty key.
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
    f.fake->reply(200, c.host_reply);
    auto status = run_agent_subcommand(f.ctx, c.command, [](auto) {});
    ASSERT_FALSE(status) << c.name;
    EXPECT_EQ(status.error().to_string(), c.message) << c.name;
    EXPECT_EQ(status.error().cause<UsageError>() != nullptr, c.usage) << c.name;
    EXPECT_EQ(f.requests(), std::vector<std::string>{"GET /api/v1/hosts/web"}) << c.name;
    EXPECT_EQ(f.out.text(), "") << c.name;
  }
}

// The chosen agent is the second in the reply, so a command that simply took the first would ask
// for /agents/t/events and fail here.
TEST(AgentCommand, KindChoosesAmongSeveralAgents) {
  FakeServerContext f;
  f.fake->reply(200, R"({"agents": [{"id": "t", "kind": "telegraf"}, {"id": "v", "kind": "vector"}]})")
      .reply(200, "{}");
  auto status = run_agent_subcommand(f.ctx, AgentEvents{{"web", AgentKind::Vector}}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(f.requests(), (std::vector<std::string>{"GET /api/v1/hosts/web", "GET /api/v1/agents/v/events"}));
}

// The kind found in the host reply, not an option, redirects the command: an elastic-agent is
// asked for its components, whose table also differs from the log table. The level "debug" must
// not appear in the request, as that endpoint is asked without a query.
TEST(AgentCommand, LogsOfAnElasticAgentReadItsComponents) {
  FakeServerContext f;
  f.fake->reply(200, kElasticHost).reply(200, "{}");
  auto status = run_agent_subcommand(f.ctx, AgentLogs{{"web", std::nullopt}, "debug"}, [](auto) {});
  ASSERT_TRUE(status);
  EXPECT_EQ(f.requests(), (std::vector<std::string>{"GET /api/v1/hosts/web", "GET /api/v1/agents/e1/components"}));
  EXPECT_EQ(f.out.text(), "COMPONENT  UNIT  TYPE  STATE  UPDATED  MESSAGE\n");
}

// Follows one tap through its states. The position for the next poll moves only when the reply has
// a whole number in `next`: the queued reply has none and the running one has 1.5, so after=0 is
// sent three times, and after=7 follows once a reply gives 7. Even then the tap is over only when
// a done reply brings no events.
TEST(AgentTap, PollsUntilDoneWithoutEvents) {
  FakeServerContext f;
  // The tap id "t/1" has a slash so that an unencoded id would show as an extra path segment; the
  // expected form is t%2F1. The second event lacks its inner `event` and must print as null rather
  // than vanish or fail.
  f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})")
      .reply(200, R"({"id": "t/1"})")
      .reply(200, R"({"state": "queued"})")
      .reply(200, R"({"state": "running", "next": 1.5})")
      .reply(200, R"({"state": "done", "next": 7, "events": [
                       {"event": {"event": {"b": 1, "a": [1, 2]}, "component": "in"}},
                       {"event": {"component": "in"}}]})")
      .reply(200, R"({"state": "done", "events": []})");
  // Durations are recorded instead of slept, so the test checks the pauses without taking two
  // seconds.
  std::vector<std::chrono::milliseconds> waits;
  AgentTap tap = tap_on_web();
  auto status = run_agent_subcommand(f.ctx, tap, [&](auto d) { waits.push_back(d); });
  ASSERT_TRUE(status) << status.error().to_string();
  EXPECT_EQ(*status, 0);
  // One compact JSON value per line. Members come out sorted by name, so b before a in the reply
  // becomes a before b here.
  EXPECT_EQ(f.out.text(), "{\"a\":[1,2],\"b\":1}\nnull\n");
  // Two pauses for four polls: one after queued and one after running. Once the tap is done, the
  // remaining events are fetched without waiting.
  EXPECT_EQ(waits, (std::vector<std::chrono::milliseconds>{std::chrono::seconds(1), std::chrono::seconds(1)}));
  const std::vector<Sent> all = sent(f);
  // The host lookup, the POST that creates the tap and four polls make six.
  ASSERT_EQ(all.size(), 6u);
  EXPECT_EQ(all[1].request, "POST /api/v1/agents/v1/taps");
  EXPECT_EQ(all[1].body, R"({"inputs":[],"interval_ms":500,"limit":5,"max_events":null,"outputs":[],"seconds":10})");
  EXPECT_EQ(all[2].request, "GET /api/v1/agents/v1/taps/t%2F1?after=0");
  EXPECT_EQ(all[3].request, "GET /api/v1/agents/v1/taps/t%2F1?after=0");
  EXPECT_EQ(all[4].request, "GET /api/v1/agents/v1/taps/t%2F1?after=0");
  EXPECT_EQ(all[5].request, "GET /api/v1/agents/v1/taps/t%2F1?after=7");
}

// JSON mode prints one level more of each event than text mode: the component is kept beside the
// inner event, while the text form prints the inner event alone. The last reply has no `events` at
// all, which ends the tap just as an empty list does.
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
  // Zero is sent as it stands, not replaced by the default of 10. Likewise max_events, once set,
  // appears as 50 where an unset one is sent as null.
  tap.seconds = 0;
  tap.max_events = 50;
  // The tap is done at its first poll, so a pause of any length would be a fault; the callback
  // fails the test if it is called.
  auto status = run_agent_subcommand(f.ctx, tap, [](auto) { FAIL() << "no wait after done"; });
  ASSERT_TRUE(status);
  EXPECT_EQ(f.out.text(), "{\"component\":\"in\",\"event\":{\"x\":1}}\n");
  EXPECT_EQ(sent(f)[1].body,
            R"({"inputs":[],"interval_ms":100,"limit":7,"max_events":50,"outputs":["route.keep"],"seconds":0})");
}

// A state other than queued, running or done ends the tap with an error, made from the state and
// the reply's `error`.
TEST(AgentTap, OtherStatesEndTheCommand) {
  struct Case {
    std::string reply;
    std::string message;
  };
  // Without an `error` the message falls back to a fixed text, as for "expired", and without a
  // state it shows "?". A reply that is an array is refused by shape first, and that message names
  // the request so that the user can see which reply was wrong.
  const std::vector<Case> cases = {
      {R"({"state": "failed", "error": "pod gone", "events": [{"event": {"event": 1}}]})", "tap failed: pod gone"},
      {R"({"state": "expired"})", "tap expired: the connector did not run it"},
      {R"({"error": "boom"})", "tap ?: boom"},
      {R"([])", "the reply to GET /api/v1/agents/v1/taps/t1?after=0 is not a JSON object"},
  };
  for (const Case& c : cases) {
    FakeServerContext f;
    f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})")
        .reply(200, R"({"id": "t1"})")
        .reply(200, c.reply);
    auto status = run_agent_subcommand(f.ctx, tap_on_web(), [](auto) {});
    ASSERT_FALSE(status) << c.message;
    EXPECT_EQ(status.error().to_string(), c.message);
    // The poll that brought the bad state has to be the last request; the command does not try
    // again.
    EXPECT_EQ(f.requests().back(), "GET /api/v1/agents/v1/taps/t1?after=0");
  }
}

// The tap is polled by the id its creation gave: without one there is
// nothing to poll but the taps collection itself.
TEST(AgentTap, ACreatedTapWithoutAnIdIsNotPolled) {
  // A missing id and an empty one get the same message, whereas 7 is reported as not being text.
  // The id ".." is text but would act as a parent step in the path, so it is refused instead of
  // being polled.
  const std::pair<const char*, const char*> cases[] = {
      {"{}", "has no id"},
      {R"({"id": ""})", "has no id"},
      {R"({"id": 7})", "has an id that is not text: 7"},
      {R"({"id": ".."})", "has the id \"..\", which names no object"},
  };
  for (const auto& [created, missing] : cases) {
    FakeServerContext f;
    f.fake->reply(200, R"({"agents": [{"id": "v1", "kind": "vector"}]})").reply(200, created);
    auto status = run_agent_subcommand(f.ctx, tap_on_web(), [](auto) {});
    ASSERT_FALSE(status) << created;
    EXPECT_EQ(status.error().to_string(), std::string("the reply to POST /api/v1/agents/v1/taps ") + missing)
        << created;
    // The POST must stay the last request: the tap was asked for, but no poll may follow without
    // an id to put in its path.
    EXPECT_EQ(f.requests().back(), "POST /api/v1/agents/v1/taps") << created;
  }
}

// Gives the download tests a directory of their own. The context's cwd points there, so relative
// --out values and names taken from the server resolve inside it and leave the real working
// directory alone.
class Diagnostics : public ::testing::Test {
 protected:
  void SetUp() override { f.ctx.cwd = dir.path(); }
  // Declared before the context that refers to its path, so it is destroyed after it.
  TempDir dir;
  FakeServerContext f;
};

// The flag given to DiagnosticsRequest decides whether the data asks for CPU metrics; without it
// `data` is still sent, as an empty object. A second context serves the plain form, as the first
// already holds its own requests and output.
TEST_F(Diagnostics, RequestAndList) {
  f.fake->reply(200, kElasticHost).reply(200, R"({"id": "d1"})");
  ASSERT_TRUE(run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsRequest{"web", true}), [](auto) {}));
  EXPECT_EQ(sent(f)[1].request, "POST /api/v1/agents/e1/actions");
  EXPECT_EQ(sent(f)[1].body, R"({"data":{"additional_metrics":["CPU"]},"type":"REQUEST_DIAGNOSTICS"})");
  EXPECT_EQ(f.out.text(), "requested diagnostics d1 from web\n");

  FakeServerContext plain;
  plain.fake->reply(200, kElasticHost).reply(200, "{}");
  ASSERT_TRUE(run_agent_subcommand(plain.ctx, DiagnosticsCommand(DiagnosticsRequest{"web", false}), [](auto) {}));
  EXPECT_EQ(sent(plain)[1].body, R"({"data":{},"type":"REQUEST_DIAGNOSTICS"})");
}

// Diagnostics look for an elastic-agent and do not settle for the sole agent of the host, unlike
// the other subcommands, which take a lone agent whatever its kind.
TEST_F(Diagnostics, DiagnosticsActOnTheElasticAgentOnly) {
  f.fake->reply(200, kTelegrafHost);
  auto status = run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsList{"web"}), [](auto) {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().to_string(), "host web has no elastic-agent agent");
}

// The name comes from --out when given, else from the last part of the server's file_name, else
// from a fixed default. Successful downloads must also report the path and size and leave the file
// private to its owner.
TEST_F(Diagnostics, DownloadChoosesTheFileName) {
  struct Case {
    const char* name;
    // Spliced into the JSON text right after the action id, so a non-empty value has to begin with
    // a comma.
    std::string item_extra;  // members of the matching item besides action_id
    std::optional<std::string> out;
    std::string file;  // relative to the directory
  };
  const std::vector<Case> cases = {
      {"no file name", "", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"directories dropped", R"(, "file_name": "../x/y\\diag.zip")", std::nullopt, "diag.zip"},
      {"name that is only a directory", R"(, "file_name": "x/")", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"dot-dot", R"(, "file_name": "a/..")", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"non-text name", R"(, "file_name": 5)", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"name with a NUL", R"(, "file_name": "a\u0000b.zip")", std::nullopt, "a_b.zip"},
      {"--out wins", R"(, "file_name": "diag.zip")", "mine.zip", "mine.zip"},
      {"a user's --out may be hidden", R"(, "file_name": "diag.zip")", ".mine.zip", ".mine.zip"},
      // The server's name: nothing a terminal or shell acts on, no hidden
      // file, never outside the directory.
      {"line feed and carriage return", R"(, "file_name": "d\n1\r.zip")", std::nullopt, "d_1_.zip"},
      {"quotes and $()", R"(, "file_name": "\"d'$(id)`.zip")", std::nullopt, "_d___id__.zip"},
      {"ESC and OSC 52", R"(, "file_name": "\u001b[2J\u001b]52;c;aGk=\u0007.zip")", std::nullopt,
       "__2J__52_c_aGk__.zip"},
      {"U+009B", R"(, "file_name": "\u009bd.zip")", std::nullopt, "__d.zip"},
      {"a leading dot", R"(, "file_name": ".bashrc")", std::nullopt, "elastic-agent-diagnostics.zip"},
      {"a Windows path to a hidden file", R"(, "file_name": "C:\\x\\.profile")", std::nullopt,
       "elastic-agent-diagnostics.zip"},
  };
  for (const Case& c : cases) {
    FakeServerContext run;
    run.ctx.cwd = dir.path();
    // The list has three items for a reason: the first has an id that is a number and must be
    // passed over, and two share the id "a/1", of which the earlier wins. second.zip must
    // therefore not turn up in the output.
    run.fake->reply(200, kElasticHost)
        .reply(200, R"({"items": [{"action_id": 1}, {"action_id": "a/1")" + c.item_extra +
                        R"(}, {"action_id": "a/1", "file_name": "second.zip"}]})")
        .reply(200, "PK-bytes");
    auto status =
        run_agent_subcommand(run.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a/1", c.out}), [](auto) {});
    ASSERT_TRUE(status) << c.name << ": " << status.error().to_string();
    const std::filesystem::path file = dir.path() / c.file;
    EXPECT_EQ(run.out.text(), "wrote " + file.string() + " (8 bytes)\n") << c.name;
    // The slash in the action id is encoded as %2F; left as it is, it would split the id into two
    // path segments.
    EXPECT_EQ(run.requests().back(), "GET /api/v1/agents/e1/diagnostics/a%2F1/bundle") << c.name;
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0) << c.name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
    // Several rows end in the same default name, and a name not given by the user may not replace
    // a file. Without this removal the next such row would be refused.
    std::filesystem::remove(file);
  }
}

// A name the server chose replaces nothing, not even through a dangling
// link: refused before the bundle is asked for. The user's --out still
// replaces (AnExistingBundleIsReplacedOwnerOnly).
TEST_F(Diagnostics, AServerNameNeverReplacesAFile) {
  // Files that must survive the whole loop with the text "mine". The link points to a target that
  // does not exist, so a plain existence test that follows links would take its name for free.
  write_test_file(dir.path() / ".bashrc", "mine");
  write_test_file(dir.path() / "diag.zip", "mine");
  std::filesystem::create_symlink(dir.path() / "target", dir.path() / "link.zip");
  for (const char* name : {"/x/.bashrc", "diag.zip", "link.zip"}) {
    SCOPED_TRACE(name);
    FakeServerContext run;
    run.ctx.cwd = dir.path();
    // The name the download would settle on. /x/.bashrc ends in a hidden file and falls back to
    // the default name, so that default is what must be found occupied; the other two names are
    // used as they are.
    const std::string taken = name == std::string("/x/.bashrc") ? "elastic-agent-diagnostics.zip" : name;
    // The two plain names were put in place before the loop; just the fallback name still needs a
    // file of its own.
    if (taken != name) write_test_file(dir.path() / taken, "mine");
    // The bundle reply is queued although it should stay unused: a command that asked for it would
    // go on to write, and the checks below would show it.
    run.fake->reply(200, kElasticHost)
        .reply(200, R"({"items": [{"action_id": "a1", "file_name": ")" + std::string(name) + R"("}]})")
        .reply(200, "PK-bytes");
    auto status =
        run_agent_subcommand(run.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", std::nullopt}), [](auto) {});
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().to_string(), (dir.path() / taken).string() +
                                              " already exists; a name the server chose replaces no file: give --out "
                                              "to choose one");
    // The two requests are the host lookup and the diagnostics list. The name is known from the
    // list, so the refusal can come before the bundle is transferred.
    EXPECT_EQ(run.requests().size(), 2u) << "no bundle asked for";
    EXPECT_EQ(run.out.text(), "");
  }
  EXPECT_EQ(read_test_file(dir.path() / ".bashrc"), "mine");
  EXPECT_EQ(read_test_file(dir.path() / "diag.zip"), "mine");
  EXPECT_EQ(read_test_file(dir.path() / "elastic-agent-diagnostics.zip"), "mine");
  // exists() follows the link, so this looks at the file behind it and shows that nothing was
  // created through the dangling link.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "target"));
}

// The action id is matched against the list before the bundle is requested, so an unknown id costs
// two requests and gives an error that names both the id and the host.
TEST_F(Diagnostics, DownloadWithoutAMatchingRequestAsksForNoBundle) {
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "other"}]})");
  auto status =
      run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", std::nullopt}), [](auto) {});
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().to_string(), "no diagnostics request a1 on web");
  EXPECT_EQ(f.requests().size(), 2u);
}

TEST_F(Diagnostics, AnUnwritableBundleIsTheErrorAndLeavesNothing) {
  // A file where the bundle's directory should be: no user can write there.
  write_test_file(dir.path() / "taken", "x");
  // The download itself succeeds here; the failure is meant to come from writing, after the bytes
  // have arrived.
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "a1"}]})").reply(200, "bytes");
  auto status =
      run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", "taken/b.zip"}), [](auto) {});
  ASSERT_FALSE(status);
  // The error names the full path after resolving it against cwd, with the system's reason.
  // ENOTDIR arises because "taken" is a file and is used as a directory.
  EXPECT_EQ(status.error().to_string(),
            "writing " + (dir.path() / "taken/b.zip").string() + ": Not a directory (os error 20)");
  EXPECT_EQ(f.out.text(), "");
  // Lists the directory to show that the failed write left no partial or temporary file beside
  // "taken".
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) left.push_back(entry.path());
  EXPECT_EQ(left, std::vector<std::filesystem::path>{dir.path() / "taken"});
}

TEST_F(Diagnostics, AnExistingBundleIsReplacedOwnerOnly) {
  const std::filesystem::path file = dir.path() / "b.zip";
  // The old content is longer than the new, so a write that did not truncate or replace would
  // leave a tail behind "new". The mode is set to 0644 next, to show that an existing file's wider
  // permissions are not kept.
  write_test_file(file, "an older and longer bundle");
  ::chmod(file.c_str(), 0644);
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "a1"}]})").reply(200, "new");
  // An absolute path in --out is taken as given. Since the user chose it, replacing the file is
  // allowed, unlike with a name from the server.
  ASSERT_TRUE(
      run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", file.string()}), [](auto) {}));
  EXPECT_EQ(read_test_file(file), "new");
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // A leftover under this name would mean that an intermediate file was not moved or removed.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "b.zip.tmp"));
}

// A link given through --out is followed: the link itself must remain, and its target gets the new
// content. Replacing by renaming over the path would turn the link into a plain file and leave the
// target old.
TEST_F(Diagnostics, ASymbolicLinkIsWrittenThroughNotReplaced) {
  const std::filesystem::path target = dir.path() / "target.zip";
  write_test_file(target, "old");
  std::filesystem::create_symlink(target, dir.path() / "link.zip");
  f.fake->reply(200, kElasticHost).reply(200, R"({"items": [{"action_id": "a1"}]})").reply(200, "new bytes");
  auto status =
      run_agent_subcommand(f.ctx, DiagnosticsCommand(DiagnosticsDownload{"web", "a1", "link.zip"}), [](auto) {});
  ASSERT_TRUE(status) << status.error().to_string();
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "link.zip"));
  EXPECT_EQ(read_test_file(target), "new bytes");
}

// Adapts the summary renderer, which needs the grouping keys, to the two-argument form the golden
// cases take. The keys are captured by copy because the renderer is called long after this
// function has returned.
Renderer summary_by(std::vector<std::string> by) {
  return [by](const CommandContext& ctx, const Json& reply) { return render_agents_summary(ctx, reply, by); };
}

// Fixes the host argument so that the renderer fits the same form. The golden reply names a
// different host, "other", to show that the printed name comes from the argument.
Status diagnostics_request_from_web1(const CommandContext& ctx, const Json& reply) {
  return render_diagnostics_request(ctx, reply, "web-1");
}

// A bare array, so it can serve twice: wrapped in `items` as the reply, and parsed directly for
// render_agent_rows to produce the expected table.
const char* const kAgents =
    R"([{"host_name": "web-1", "kind": "telegraf", "health": "healthy", "sync": "in_sync",
         "desired": {"revision": 4}, "applied": {"revision": 4}}])";

const char* const kShownAgent =
    R"({"host_name": "web-1", "kind": "vector", "id": "a1", "health": "degraded", "health_message": "disk full",
        "quarantined": true, "pin_id": "p-1"})";

// One table serves three tests, so a row added here is checked as text, as JSON and against odd
// reply shapes. Two expected texts are computed: the listing from render_agent_rows and the shown
// agent from format_agent. Those rows prove that the renderer passes the record on; the layout of
// the detail text is pinned in the FormatAgent tests.
std::vector<GoldenCase> agent_cases() {
  // In the live row, outputs print as id=count. The output {} has neither and gives "=null"; the
  // id 5 is not text and prints as nothing, while the count "7" is text and prints bare, giving
  // "=7". A component without outputs shows "-". Config content that is not text prints nothing
  // rather than its JSON. Header names are upper-cased beyond ASCII, so zone.é becomes ZONE.É.
  return {
      {"agents", render_agents, std::string(R"({"items": )") + kAgents + "}", render_agent_rows(Json::parse(kAgents))},
      {"agents summary by health and sync", summary_by({"health", "sync"}),
       R"({"groups": [{"key": {"health": "healthy", "sync": "in_sync"}, "count": 12},
                      {"key": {"health": "degraded"}, "count": 1}], "total": 13})",
       "HEALTH    SYNC     AGENTS\n"
       "healthy   in_sync  12\n"
       "degraded  -        1\n"
       "total: 13\n"},
      {"agents summary without keys", summary_by({}), R"({"groups": [{"count": 4}], "total": 4})",
       "AGENTS\n"
       "4\n"
       "total: 4\n"},
      {"agents summary: keys upper-cased, groups missing", summary_by({"zone.é"}), R"({})",
       "ZONE.É  AGENTS\n"
       "total: -\n"},
      {"agent show: the detail text of the record", render_agent, kShownAgent, format_agent(Json::parse(kShownAgent))},
      {"agent config exactly as received", render_agent_config, R"({"content": "[agent]\n  interval = \"10s\""})",
       "[agent]\n  interval = \"10s\""},
      {"agent config that is no text", render_agent_config, R"({"content": {"a": 1}})", ""},
      {"agent pipeline", render_agent_pipeline,
       R"({"artifact_hash": "abc123", "history_status": "complete",
           "latest_sample_at": "2024-05-01T12:34:56.789Z",
           "topology": {"components": [{"id": "c1", "section": "inputs", "component_type": "cpu",
                                        "instance_key": "cpu#1"}],
                        "edges": [{"source": "c1", "output": "default", "target": "c2"}]}})",
       "artifact:      abc123\n"
       "history:       complete\n"
       "latest sample: 2024-05-01T12:34:56.789Z\n"
       "ID  SECTION  TYPE  INSTANCE\n"
       "c1  inputs   cpu   cpu#1\n"
       "\n"
       "edges:\n"
       "SOURCE  OUTPUT   TARGET\n"
       "c1      default  c2\n"},
      {"agent live: counters and outputs derived per component", render_agent_live,
       R"({"state": "ok", "error": null, "result": {"version": "0.9.1", "components": [
            {"component_id": "in", "on_type": "source", "metrics": {"received_events_total": 100,
             "sent_events_total": 90}, "outputs": [{"output_id": "out", "sent_events_total": 42}, {}]},
            {"component_id": "sink", "on_type": "sink", "outs": "stale",
             "outputs": [{"output_id": 5, "sent_events_total": "7"}]},
            {"component_id": "bare"}]}})",
       "state:   ok\n"
       "version: 0.9.1\n"
       "error:   -\n"
       "ID    TYPE    RECEIVED  SENT  OUTPUTS\n"
       "in    source  100       90    out=42 =null\n"
       "sink  sink    -         -     =7\n"
       "bare  -       -         -     -\n"},
      {"agent restart", render_restart, R"({"id": "act-1"})", "restart requested (act-1)\n"},
      {"agent units", items_renderer(agent_unit_columns()),
       R"({"items": [{"component_id": "system/metrics", "unit_id": "u1", "unit_type": "input",
                      "state": "HEALTHY", "updated_at": "2024-05-01T12:34:56.1Z", "message": "ok"}]})",
       "COMPONENT       UNIT  TYPE   STATE    UPDATED               MESSAGE\n"
       "system/metrics  u1    input  HEALTHY  2024-05-01T12:34:56Z  ok\n"},
      {"agent logs: ts in full", items_renderer(agent_log_columns()),
       R"({"items": [{"ts": "2024-05-01T12:34:56.1Z", "level": "warn", "source": "agent",
                      "instance_key": null, "message": "slow"}]})",
       "TIME                    LEVEL  SOURCE  INSTANCE  MESSAGE\n"
       "2024-05-01T12:34:56.1Z  warn   agent   -         slow\n"},
      {"agent events", items_renderer(agent_event_columns()),
       R"({"items": [{"ts": "2024-05-01T12:34:56.1Z", "field": "health", "from": "healthy",
                      "to": "degraded", "detail": "cpu"}]})",
       "TIME                    FIELD   FROM     TO        DETAIL\n"
       "2024-05-01T12:34:56.1Z  health  healthy  degraded  cpu\n"},
      {"agent action", render_action_queued, R"({"type": "reload", "id": "act-2"})", "queued reload action act-2\n"},
      {"diagnostics request names the host argument", diagnostics_request_from_web1,
       R"({"id": "d-1", "host": "other"})", "requested diagnostics d-1 from web-1\n"},
      {"diagnostics list", items_renderer(diagnostics_columns()),
       R"({"items": [{"action_id": "d-1", "state": "ready", "size": 2048,
                      "requested_at": "2024-05-01T12:34:56+02:00"}]})",
       "ACTION  STATE  SIZE  REQUESTED             ERROR\n"
       "d-1     ready  2048  2024-05-01T12:34:56Z  -\n"},
      {"bundle download", render_bundle_download, R"({"file": "diag-web-1.zip", "size": 123456})",
       "wrote diag-web-1.zip (123456 bytes)\n"},
      {"bundle download without size", render_bundle_download, R"({"file": "d.zip"})", "wrote d.zip (null bytes)\n"},
  };
}

TEST(RenderAgent, TableTexts) { expect_table_texts(agent_cases()); }
TEST(RenderAgent, JsonModePrintsTheReplyAsReceived) { expect_replies_as_json(agent_cases()); }
// Runs the same renderers on replies whose shape does not fit, so a renderer must cope with
// missing or wrongly typed members instead of relying on the samples above.
TEST(RenderAgent, AnyReplyShapeRenders) { expect_any_shape_renders(agent_cases()); }

TEST(FormatRevisionRef, Forms) {
  struct Case {
    const char* ref;
    const char* text;
  };
  // A hash is cut to 12 characters: 0123456789abcdef gives 0123456789ab, and a shorter one stays
  // whole. Characters are counted, not bytes, or the two-byte é would be cut after six. The
  // revision must be a whole number within range: 7.5, "7" and 18446744073709551615, which is 2^64
  // - 1, are treated as absent. A revision without a hash keeps a "-" in its place, whereas a hash
  // without a revision stands alone.
  const std::vector<Case> cases = {
      {R"({"revision": 7, "hash": "0123456789abcdef0123456789abcdef01234567"})", "r7 0123456789ab"},
      {R"({"revision": 7, "hash": "abc"})", "r7 abc"},
      {R"({"revision": 7})", "r7 -"},
      {R"({"hash": "0123456789abcdef"})", "0123456789ab"},
      {R"({"revision": 7.5, "hash": "ab"})", "ab"},
      {R"({"revision": "7"})", "-"},
      {R"({"revision": 18446744073709551615})", "-"},
      {R"({"hash": "ééééééééééééé"})", "éééééééééééé"},
      {"{}", "-"},
      {"null", "-"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_revision_ref(Json::parse(c.ref)), c.text) << c.ref;
}

// The sixteen lines are the fixed part of the detail text and appear whatever the record lacks. A
// missing value shows as "-", except for quarantined, which reads "no" unless the record says
// true.
TEST(FormatAgent, AnEmptyRecordGivesSixteenLines) {
  EXPECT_EQ(format_agent(Json::object()),
            "host:             -\n"
            "kind:             -\n"
            "version:          -\n"
            "id:               -\n"
            "external id:      -\n"
            "health:           -\n"
            "sync:             -\n"
            "desired:          -\n"
            "served:           -\n"
            "applied:          -\n"
            "assurance:        -\n"
            "identity:         -\n"
            "pending approval: -\n"
            "quarantined:      no\n"
            "last seen:        -\n"
            "source ip:        -\n");
}

// With the members filled in, the reasons join their values: a colon before the health message and
// the quarantine reason, brackets around the sync reason. A false pending_approval prints "no",
// apart from the "-" of a missing one. The lines for pin and flags follow the fixed sixteen, while
// the null rollout_id gives no line.
TEST(FormatAgent, FullRecord) {
  const Json agent = Json::parse(R"({
      "host_name": "web-1", "kind": "vector", "version": "0.38", "id": "a1", "external_id": "x-1",
      "health": "degraded", "health_message": "disk full", "sync": "stale", "sync_reason": "no heartbeat",
      "desired": {"revision": 42, "hash": "0123456789abcdef"}, "served": {"revision": 41}, "applied": null,
      "assurance": "attested", "identity_subject": "CN=web-1", "pending_approval": false,
      "quarantined": true, "quarantine_reason": "leak", "last_seen_at": "2024-05-01T12:34:56.789+02:00",
      "last_source_ip": "10.0.0.1", "pin_id": "p-1", "rollout_id": null, "flags": {"beta": true}})");
  EXPECT_EQ(format_agent(agent),
            "host:             web-1\n"
            "kind:             vector\n"
            "version:          0.38\n"
            "id:               a1\n"
            "external id:      x-1\n"
            "health:           degraded: disk full\n"
            "sync:             stale (no heartbeat)\n"
            "desired:          r42 0123456789ab\n"
            "served:           r41 -\n"
            "applied:          -\n"
            "assurance:        attested\n"
            "identity:         CN=web-1\n"
            "pending approval: no\n"
            "quarantined:      yes: leak\n"
            "last seen:        2024-05-01T12:34:56Z\n"
            "source ip:        10.0.0.1\n"
            "pin:              p-1\n"
            "flags:            beta=yes\n");
}

TEST(FormatAgent, OptionalLines) {
  struct Case {
    const char* record;
    // Compared as the whole remainder of the text, so an empty string asserts that no optional
    // line was added.
    const char* tail;  // the lines after "source ip"
  };
  // Flags print as a comma-separated list from an array; an empty object, an empty array or a
  // plain text gives no line. A null pin is treated as absent, but the number 3 is printed, so a
  // pin need not be text.
  const std::vector<Case> cases = {
      {R"({"flags": {}})", ""},
      {R"({"flags": []})", ""},
      {R"({"flags": ["a", "b"]})", "flags:            a,b\n"},
      {R"({"flags": "x"})", ""},
      {R"({"pin_id": null})", ""},
      {R"({"pin_id": 3, "rollout_id": "r"})", "pin:              3\nrollout:          r\n"},
  };
  for (const Case& c : cases) {
    const std::string text = format_agent(Json::parse(c.record));
    // The searched line is 20 characters long, newline included, so the sum points just past it.
    // It relies on the records having no source address, which makes that line end in "-".
    const std::size_t after = text.find("source ip:        -\n") + 20;
    EXPECT_EQ(text.substr(after), c.tail) << c.record;
  }
  // The text "true" is not the boolean, so the agent counts as not quarantined. The search
  // includes the start of the next line to show that nothing comes between the two.
  EXPECT_NE(format_agent(Json::parse(R"({"quarantined": "true", "sync_reason": "r"})"))
                .find("quarantined:      no\n"
                      "last seen"),
            std::string::npos);
  // A reason is shown even when the sync state is missing: "-" takes the place of the state and
  // the reason follows in brackets.
  EXPECT_NE(format_agent(Json::parse(R"({"sync_reason": "r"})")).find("sync:             - (r)\n"), std::string::npos);
}

}  // namespace
}  // namespace wick
