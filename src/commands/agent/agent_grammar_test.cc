/*
 * Feeds command lines to the grammar of `agents` and `agent` and checks what comes out. The
 * helpers build a fresh command tree, parse a line that starts with the subcommand instead of the
 * program name, and pass the matches of that subcommand to its reader. Refused lines are judged on
 * the parse alone, so those refusals come from the grammar and not from a reader. Accepted lines
 * are judged on the fields of the finished record.
 */
#include "commands/agent/agent_grammar.h"

#include <gtest/gtest.h>

#include "grammar/command_def.h"
#include "grammar/parse_error.h"
#include "grammar/parser.h"

namespace wick {
namespace {

// Both commands are filled before they are moved into the root; after the move the locals must not
// be used. The need for a subcommand is set here on `agent` itself, apart from the call that adds
// its subcommands.
CommandDef fixture_root() {
  CommandDef root("wickctl");
  CommandDef agents("agents");
  augment_agents_args(agents);
  CommandDef agent("agent");
  agent.require_subcommand();
  augment_agent_commands(agent);
  root.subcommand(std::move(agents)).subcommand(std::move(agent));
  return root;
}

// The parse of `line`, or the parser's refusal.
Result<Matches> parse(const std::vector<std::string>& line) { return parse_command_line(fixture_root(), line); }

// Puts `agent` in front, so {"tap", "h"} is parsed as `agent tap h`. The dereference relies on a
// successful parse: the first word chose `agent`, so the root's matches have a subcommand. The
// reader gets the matches of `agent`, not those of `tap`.
Result<AgentCommand> agent_command(const std::vector<std::string>& rest) {
  std::vector<std::string> line = {"agent"};
  line.insert(line.end(), rest.begin(), rest.end());
  WICK_ASSIGN(Matches m, parse(line));
  return agent_command_from_matches(*m.subcommand_matches());
}

// An empty `rest` is a valid line here, plain `agents`. The reader gets the matches of `agents`
// even when `summary` follows, and puts the summary inside the same record.
Result<AgentsArgs> agents_args(const std::vector<std::string>& rest) {
  std::vector<std::string> line = {"agents"};
  line.insert(line.end(), rest.begin(), rest.end());
  WICK_ASSIGN(Matches m, parse(line));
  return agents_args_from_matches(*m.subcommand_matches());
}

TEST(AgentGrammar, RefusedLinesAreUsageFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> line;
  };
  // The numeric cases sit one step outside their ranges: 4 and 61 around 5 to 60 minutes, 0 and
  // 101 for the limit, 99 and 10001 around 100 to 10000 milliseconds. 4294967296 is 2^32, the
  // first value that 32 bits cannot hold. The accepted bounds are tested further down, so a
  // changed range needs both places changed.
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
    auto m = parse(c.line);
    // A line that parses by mistake ends the whole test here, since error() may be read only after
    // a failure; the cases after it do not run.
    ASSERT_FALSE(m) << c.name;
    // The pointer is null when the failure has no ParseError as its cause, so it is checked before
    // the exit status is read.
    const ParseError* refusal = m.error().cause<ParseError>();
    ASSERT_NE(refusal, nullptr) << c.name;
    // Status 2 is expected for the lines that show help as well as for those with a wrong
    // argument.
    EXPECT_EQ(refusal->exit_status(), 2) << c.name << ": " << refusal->text();
  }
}

// The bare line gives just the kind and the token to show the defaults. The full line meets the
// pairings refused above: --cert comes with --key, and --reuse with --out.
TEST(AgentGrammar, EnrollOptions) {
  auto bare = agent_command({"enroll", "vector", "--token", "wke_1"});
  ASSERT_TRUE(bare) << bare.error().to_string();
  const auto& b = std::get<EnrollArgs>(*bare);
  EXPECT_EQ(b.agent, EnrollKind::Vector);
  EXPECT_EQ(b.token, "wke_1");
  EXPECT_EQ(b.root, "/");
  EXPECT_FALSE(b.reuse);
  EXPECT_EQ(b.hostname, std::nullopt);

  auto full = agent_command({"enroll", "glimmerwick-agent", "--token", "t", "--cert", "c", "--key", "k", "--out",
                             "o", "--reuse", "--root", "r", "--ca-cert", "ca", "--hostname", "", "--agent-url",
                             "https://x:8444/"});
  ASSERT_TRUE(full) << full.error().to_string();
  const auto& f = std::get<EnrollArgs>(*full);
  EXPECT_EQ(f.agent, EnrollKind::GlimmerwickAgent);
  EXPECT_EQ(f.cert, "c");
  EXPECT_EQ(f.key, "k");
  EXPECT_EQ(f.out, "o");
  EXPECT_TRUE(f.reuse);
  EXPECT_EQ(f.root, "r");
  EXPECT_EQ(f.ca_cert, "ca");
  // An empty value still counts as given: the field holds "", while the bare line leaves it at
  // nullopt.
  EXPECT_EQ(f.hostname, "");
  EXPECT_EQ(f.agent_url, "https://x:8444/");
}

// The bounds belong to their ranges, so 5 and 60 minutes, 100 and 10000 milliseconds and a limit
// of 100 must all parse.
TEST(AgentGrammar, RangeBoundsAreAccepted) {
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
  // 4294967295 is 2^32 - 1, the largest 32-bit value. An event maximum of 0 is kept as a set value
  // and is not turned into "no maximum given".
  auto big = agent_command({"tap", "h", "--seconds", "4294967295", "--max-events", "0"});
  ASSERT_TRUE(big);
  EXPECT_EQ(std::get<AgentTap>(*big).seconds, 4294967295u);
  EXPECT_EQ(std::get<AgentTap>(*big).max_events, 0u);
}

TEST(AgentGrammar, DefaultsAndLists) {
  auto pipeline = agent_command({"pipeline", "web-1"});
  ASSERT_TRUE(pipeline);
  const auto& p = std::get<AgentPipeline>(*pipeline);
  EXPECT_EQ(p.ref.host, "web-1");
  EXPECT_EQ(p.ref.kind, std::nullopt);
  EXPECT_EQ(p.which, "applied");
  EXPECT_EQ(p.measure, "received");
  EXPECT_EQ(p.minutes, 15u);

  // --of may be repeated but is not split at commas: "a,b" stays one output, so two uses give two
  // entries.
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

  // With no flag of the group all three stay false; unlike `pipeline`, which fills in "applied",
  // the record leaves the choice open.
  auto config = agent_command({"config", "h"});
  ASSERT_TRUE(config);
  const auto& c = std::get<AgentConfig>(*config);
  EXPECT_FALSE(c.desired || c.served || c.applied);

  // Labels are kept as the words typed, so the second "=" of "team=a=b" survives. No labels at all
  // is accepted and gives an empty list.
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
  // The diagnostics commands are a variant inside the variant, so the outer alternative is taken
  // out first and the inner one from it.
  const auto& d = std::get<DiagnosticsDownload>(std::get<DiagnosticsCommand>(*download));
  EXPECT_EQ(d.action, "act-1");
  EXPECT_EQ(d.out, std::nullopt);
  auto request = agent_command({"diagnostics", "request", "h"});
  ASSERT_TRUE(request);
  EXPECT_FALSE(std::get<DiagnosticsRequest>(std::get<DiagnosticsCommand>(*request)).cpu);
}

TEST(AgentsGrammar, FilterAndSummary) {
  // Uses of --kind are split at commas and appended in order, two kinds and then one, while
  // --health keeps "a,b" whole. The value of --sort may start with a hyphen without being read as
  // an option.
  auto listing = agents_args({"--kind", "vector,telegraf", "--kind", "logstash", "--health", "a,b", "--sort",
                              "-host_name"});
  ASSERT_TRUE(listing) << listing.error().to_string();
  EXPECT_EQ(listing->filter.kind,
            (std::vector<AgentKind>{AgentKind::Vector, AgentKind::Telegraf, AgentKind::Logstash}));
  EXPECT_EQ(listing->filter.health, "a,b");
  EXPECT_EQ(listing->sort, "-host_name");
  EXPECT_FALSE(listing->summary);

  auto bare = agents_args({});
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->filter.kind.empty());
  EXPECT_FALSE(bare->filter.selector || bare->filter.health || bare->sort || bare->summary);

  // --by splits and repeats like the --kind of the listing: "health,version" and then "zone" give
  // three keys. The --kind after `summary` is a single kind and lands in the summary, not in the
  // filter.
  auto summary = agents_args({"summary", "--by", "health,version", "--by", "zone", "--kind", "vector"});
  ASSERT_TRUE(summary) << summary.error().to_string();
  ASSERT_TRUE(summary->summary);
  EXPECT_EQ(summary->summary->by, (std::vector<std::string>{"health", "version", "zone"}));
  EXPECT_EQ(summary->summary->kind, AgentKind::Vector);
}

}  // namespace
}  // namespace wick
