/*
 * Runs parse_command_line on small grammars built in the tests and compares the values read, or
 * the kind, text and exit status of the refusal. Most tests go through parse(), which pairs the
 * shared fixture with no_variables as the environment; run_of() then opens the matches below the
 * command word, and refusal_of() gets the ParseError out of a failed result. Tests of rules the
 * fixture lacks build a grammar of their own. The expected texts spell out option names, usage
 * lines and tips, so a change to the fixture's names or order shows up in them.
 */
#include "grammar/parser.h"

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "core/testing/variables.h"

namespace wick {
namespace {

// A small grammar with one of each kind of argument.
CommandDef fixture() {
  CommandDef root("prog", "A test program");
  root.version = "9.9";
  // Global, so it may stand before or after the command word, and giving it at both places counts
  // as twice. The default makes get_one return "table" although given() stays false.
  root.arg(ArgDef::option("output").with_short('o').one_of({"table", "json"}).with_default("table").make_global());
  root.arg(ArgDef::flag("quiet").make_global());
  CommandDef run("run", "Run things");
  run.arg(ArgDef::positional("paths").repeated().make_required(false));
  run.arg(ArgDef::option("count").integer(IntegerRange::u32()));
  run.arg(ArgDef::option("offset").integer(IntegerRange::i64()));
  run.arg(ArgDef::option("minutes").integer({5, 60}));
  run.arg(ArgDef::option("by").repeated().split_at(','));
  run.arg(ArgDef::option("as").values_up_to_next_option());
  run.arg(ArgDef::option("file").path());
  run.arg(ArgDef::option("user"));
  run.arg(ArgDef::option("team"));
  // The need runs one way: `--cert` alone is refused for lack of `--key`, while `--key` declares
  // no need of `--cert`.
  run.arg(ArgDef::option("cert").requires_arg("key"));
  run.arg(ArgDef::option("key"));
  // Declared on this side only, yet it holds whichever option comes first on the line: `--agent a
  // --selector s` is refused too, with the declaring option named first.
  run.arg(ArgDef::option("selector").conflicts_with_arg("agent"));
  run.arg(ArgDef::option("agent"));
  run.arg(ArgDef::option("token").with_env("PROG_TOKEN"));
  // Members exclude one another, so `--user u --team t` is refused even though neither option
  // declares a conflict itself.
  run.group(ArgGroup{"subject", {"user", "team"}});
  CommandDef group("group", "A group");
  group.require_subcommand();
  group.subcommand(CommandDef("list", "List"));
  root.subcommand(std::move(run));
  root.subcommand(std::move(group));
  root.require_subcommand();
  return root;
}

// The fixture is a temporary that is gone when this returns, so the Matches handed back must not
// depend on the grammar staying alive.
Result<Matches> parse(std::vector<std::string> args) { return parse_command_line(fixture(), args, no_variables); }

// The refusal a parse ended in, or nullptr when it succeeded.
const ParseError* refusal_of(const Result<Matches>& m) { return m ? nullptr : m.error().cause<ParseError>(); }

// Dereferences the result and the subcommand's matches without checking either, so a caller first
// asserts that the parse succeeded and uses a line with a command word.
const Matches& run_of(const Result<Matches>& m) { return *m->subcommand_matches(); }

TEST(Parser, OptionFormsAndGlobalsAnywhere) {
  // Covers a separate word, `--name=value`, a value glued to the letter, and `=` after the letter,
  // where the `=` is dropped from the value. The first and fourth lines put the option before the
  // command word.
  const std::vector<std::vector<std::string>> lines = {
      {"-o", "json", "run"}, {"run", "-o", "json"}, {"run", "--output=json"}, {"-ojson", "run"}, {"run", "-o=json"},
  };
  for (const auto& line : lines) {
    auto m = parse(line);
    ASSERT_TRUE(m) << line[0] << " " << line[1];
    // Read from the root's matches, even for the lines that typed the option after `run`: a
    // global's value is visible at the level that declares it.
    EXPECT_EQ(m->get_one("output"), "json");
    EXPECT_EQ(*m->subcommand_name(), "run");
  }
  auto defaulted = parse({"run"});
  ASSERT_TRUE(defaulted);
  EXPECT_EQ(defaulted->get_one("output"), "table");
  // given() tells a typed value from one filled in by the default, which get_one alone cannot
  // show.
  EXPECT_FALSE(defaulted->given("output"));
  EXPECT_FALSE(defaulted->get_flag("quiet"));
  // A flag not typed is still present with the value false; read_flag relies on this to tell an
  // unset flag from an unknown id.
  EXPECT_TRUE(defaulted->contains("quiet"));
}

TEST(Parser, ValuesOfEachKind) {
  // `010` is read as decimal 10, not as octal 8. `-5` goes to the signed `--offset` instead of
  // being taken for an option, and after `--` the word `--c` is a plain positional that joins a
  // and b in paths.
  auto m = parse({"run", "a", "b", "--by", "x,y", "--by=z", "--count", "010", "--offset", "-5", "--", "--c"});
  ASSERT_TRUE(m) << m.error().to_string();
  const Matches& run = run_of(m);
  EXPECT_EQ(run.get_many("paths"), (std::vector<std::string>{"a", "b", "--c"}));
  EXPECT_EQ(run.get_many("by"), (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_EQ(run.get_u64("count"), 10u);
  EXPECT_EQ(run.get_i64("offset"), -5);
  EXPECT_TRUE(run.get_many("file").empty());
}

TEST(Parser, OptionWithValuesUpToTheNextOption) {
  // Both lists are compared, so a word on the wrong side of the boundary between `--as` and the
  // positionals is missing in one and extra in the other.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> as;
    std::vector<std::string> paths;
  };
  // In the long-option case `--as` collects a and b and stops at `--user`, which takes u; p then
  // has no open option and falls to paths. An attached `--as=a` takes exactly that one value, so b
  // is a positional.
  const Case cases[] = {
      {"one value", {"run", "--as", "a"}, {"a"}, {}},
      {"words up to the end", {"run", "--as", "a", "b", "c"}, {"a", "b", "c"}, {}},
      {"words up to the next long option", {"run", "--as", "a", "b", "--user", "u", "p"}, {"a", "b"}, {"p"}},
      {"words up to the next short option", {"run", "--as", "a", "-o", "json", "p"}, {"a"}, {"p"}},
      {"every use collected in order", {"run", "--as", "a", "b", "--quiet", "--as", "c"}, {"a", "b", "c"}, {}},
      {"positionals before the option", {"run", "p", "q", "--as", "a", "b"}, {"a", "b"}, {"p", "q"}},
      {"an attached value stands alone", {"run", "--as=a", "b"}, {"a"}, {"b"}},
      {"\"--\" ends the values", {"run", "--as", "a", "--", "b", "--c"}, {"a"}, {"b", "--c"}},
      {"a lone hyphen is a value", {"run", "--as", "a", "-"}, {"a", "-"}, {}},
      {"an empty word is a value", {"run", "--as", "", "b"}, {"", "b"}, {}},
  };
  for (const Case& c : cases) {
    auto m = parse(c.args);
    ASSERT_TRUE(m) << c.name << ": " << m.error().to_string();
    EXPECT_EQ(run_of(m).get_many("as"), c.as) << c.name;
    EXPECT_EQ(run_of(m).get_many("paths"), c.paths) << c.name;
  }
  // Neither the end of the line, nor an option, nor `--` can serve as the first value, so `--as`
  // is left with nothing. In the last line the a after `--` is past the point where `--as` could
  // take it.
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{"run", "--as"}, {"run", "--as", "--user", "u"}, {"run", "--as", "--", "a"}}) {
    const auto m = parse(line);
    const ParseError* e = refusal_of(m);
    ASSERT_NE(e, nullptr) << line.back();
    EXPECT_EQ(e->kind(), ParseErrorKind::kEmptyValue) << line.back();
    EXPECT_TRUE(e->text().starts_with("error: a value is required for '--as <AS>...' but none was supplied\n"))
        << e->text();
  }
}

TEST(Parser, NegativeNumberIsAValueWhereTheArgumentIsSigned) {
  // Needs a grammar of its own: the fixture's positional takes text, and there `-5` is refused as
  // an unexpected argument. The signed range on `steps` makes the same word a value.
  CommandDef root("prog");
  root.arg(ArgDef::positional("steps").integer(IntegerRange::i64()));
  auto m = parse_command_line(root, {"-5"}, no_variables);
  ASSERT_TRUE(m) << m.error().to_string();
  EXPECT_EQ(m->get_i64("steps"), -5);
}

TEST(Parser, EmptyTextIsAValue) {
  auto m = parse({"run", "--user", ""});
  ASSERT_TRUE(m);
  EXPECT_EQ(run_of(m).get_one("user"), "");
}

TEST(Parser, Refusals) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    ParseErrorKind kind;
    std::string text;  // the whole text, or its first line when it ends in "\n"
  };
  // Tips follow from jaro_similarity being above 0.7. For `cout` and `count` four letters match in
  // order, giving (4/4 + 4/5 + 1) / 3, about 0.93; `jsn` and `json` give about 0.92. `JSON` shares
  // no letter with `json` when case counts, so that text has no tip.
  const Case cases[] = {
      {"unknown option",
       {"run", "--nope"},
       ParseErrorKind::kUnknownArgument,
       "error: unexpected argument '--nope' found\n"},
      {"unknown option near a known one",
       {"run", "--cout", "1"},
       ParseErrorKind::kUnknownArgument,
       "error: unexpected argument '--cout' found\n\n  tip: a similar argument exists: '--count'\n\n"
       "Usage: prog run [OPTIONS] [PATHS]...\n\nFor more information, try '--help'.\n"},
      {"unknown subcommand",
       {"runn"},
       ParseErrorKind::kInvalidSubcommand,
       "error: unrecognized subcommand 'runn'\n\n  tip: a similar subcommand exists: 'run'\n\n"
       "Usage: prog [OPTIONS] <COMMAND>\n\nFor more information, try '--help'.\n"},
      {"enumeration value",
       {"run", "-o", "JSON"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value 'JSON' for '--output <OUTPUT>'\n  [possible values: table, json]\n\n"
       "Usage: prog run [OPTIONS] [PATHS]...\n\nFor more information, try '--help'.\n"},
      {"enumeration value with a tip",
       {"run", "-o", "jsn"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value 'jsn' for '--output <OUTPUT>'\n  [possible values: table, json]\n\n"
       "  tip: a similar value exists: 'json'\n\n"
       "Usage: prog run [OPTIONS] [PATHS]...\n\nFor more information, try '--help'.\n"},
      {"empty enumeration value",
       {"run", "--output="},
       ParseErrorKind::kEmptyValue,
       "error: a value is required for '--output <OUTPUT>' but none was supplied\n"},
      {"empty path",
       {"run", "--file", ""},
       ParseErrorKind::kEmptyValue,
       "error: a value is required for '--file <FILE>' but none was supplied\n"},
      {"missing value at the end",
       {"run", "--user"},
       ParseErrorKind::kEmptyValue,
       "error: a value is required for '--user <USER>' but none was supplied\n"},
      {"option where a value should be",
       {"run", "--user", "--team", "t"},
       ParseErrorKind::kEmptyValue,
       "error: a value is required for '--user <USER>' but none was supplied\n"},
      {"hexadecimal integer",
       {"run", "--count", "0x10"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value '0x10' for '--count <COUNT>': invalid digit found in string\n"},
      {"blank before an integer",
       {"run", "--count", " 5"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value ' 5' for '--count <COUNT>': invalid digit found in string\n"},
      {"sign on an unsigned integer",
       {"run", "--count=+5"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value '+5' for '--count <COUNT>': invalid digit found in string\n"},
      {"integer out of range",
       {"run", "--count", "4294967296"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value '4294967296' for '--count <COUNT>': 4294967296 is not in 0..=4294967295\n"},
      {"integer below a positive minimum",
       {"run", "--minutes", "4"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value '4' for '--minutes <MINUTES>': 4 is not in 5..=60\n"},
      {"signed integer out of range",
       {"run", "--offset=-9223372036854775809"},
       ParseErrorKind::kInvalidValue,
       "error: invalid value '-9223372036854775809' for '--offset <OFFSET>': -9223372036854775809 is not in "
       "-9223372036854775808..=9223372036854775807\n"},
      {"option twice",
       {"run", "--user", "a", "--user", "b"},
       ParseErrorKind::kUsedMultipleTimes,
       "error: the argument '--user <USER>' cannot be used multiple times\n"},
      {"global twice, before and after the command",
       {"-o", "json", "run", "-o", "table"},
       ParseErrorKind::kUsedMultipleTimes,
       "error: the argument '--output <OUTPUT>' cannot be used multiple times\n"},
      {"flag twice",
       {"--quiet", "run", "--quiet"},
       ParseErrorKind::kUsedMultipleTimes,
       "error: the argument '--quiet' cannot be used multiple times\n"},
      {"flag with a value",
       {"run", "--quiet=yes"},
       ParseErrorKind::kTooManyValues,
       "error: unexpected value 'yes' for '--quiet' found; no more were expected\n"},
      {"group members together",
       {"run", "--user", "u", "--team", "t"},
       ParseErrorKind::kArgumentConflict,
       "error: the argument '--user <USER>' cannot be used with '--team <TEAM>'\n"},
      {"conflicting options",
       {"run", "--agent", "a", "--selector", "s"},
       ParseErrorKind::kArgumentConflict,
       "error: the argument '--selector <SELECTOR>' cannot be used with '--agent <AGENT>'\n"},
      {"required companion missing",
       {"run", "--cert", "c"},
       ParseErrorKind::kMissingRequiredArgument,
       "error: the following required arguments were not provided:\n  --key <KEY>\n\n"
       "Usage: prog run [OPTIONS] [PATHS]...\n\nFor more information, try '--help'.\n"},
      {"arguments but no subcommand",
       {"--quiet"},
       ParseErrorKind::kMissingSubcommand,
       "error: 'prog' requires a subcommand but one was not provided\n  [subcommands: run, group, help]\n"},
      {"version below the root",
       {"run", "--version"},
       ParseErrorKind::kUnknownArgument,
       "error: unexpected argument '--version' found\n"},
      {"invalid UTF-8",
       {"run", "\xff"},
       ParseErrorKind::kInvalidUtf8,
       "error: invalid UTF-8 was detected in one or more arguments\n"},
      {"help of an unknown subcommand",
       {"help", "nope"},
       ParseErrorKind::kInvalidSubcommand,
       "error: unrecognized subcommand 'nope'\n"},
      {"negative number where no argument takes one",
       {"run", "-5"},
       ParseErrorKind::kUnknownArgument,
       "error: unexpected argument '-5' found\n"},
  };
  for (const Case& c : cases) {
    auto m = parse(c.args);
    const ParseError* e = refusal_of(m);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->kind(), c.kind) << c.name;
    EXPECT_EQ(e->exit_status(), 2) << c.name;
    // Expected texts that run to the closing help line are compared whole, so an extra or lacking
    // tip is noticed. The others are prefixes, some longer than a line, and the closing line is
    // then checked apart, leaving the usage between them uncompared.
    if (c.text.ends_with("'--help'.\n")) {
      EXPECT_EQ(e->text(), c.text) << c.name;
    } else {
      EXPECT_EQ(e->text().substr(0, c.text.size()), c.text) << c.name;
      EXPECT_TRUE(e->text().ends_with("\nFor more information, try '--help'.\n")) << c.name;
    }
  }
}

TEST(Parser, HelpAndVersionRequests) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    ParseErrorKind kind;
    std::string starts_with;
  };
  // `-h` wins over the unknown `--nope` behind it, which goes unreported. `help` follows the names
  // after it, as in `help group list`, and below a family starts from that family. A global typed
  // before `group` does not count as an argument of the family, so its help still appears.
  const Case cases[] = {
      {"version", {"--version"}, ParseErrorKind::kVersion, "prog 9.9\n"},
      {"short version", {"-V"}, ParseErrorKind::kVersion, "prog 9.9\n"},
      {"root help", {"--help"}, ParseErrorKind::kHelp, "A test program\n\nUsage: prog [OPTIONS] <COMMAND>\n"},
      {"help of a subcommand", {"run", "-h"}, ParseErrorKind::kHelp, "Run things\n\nUsage: prog run"},
      {"help wins over a later error", {"run", "-h", "--nope"}, ParseErrorKind::kHelp, "Run things\n"},
      {"help subcommand", {"help", "group", "list"}, ParseErrorKind::kHelp, "List\n\nUsage: prog group list"},
      {"help subcommand below", {"group", "help", "list"}, ParseErrorKind::kHelp, "List\n"},
      {"help of the help subcommand",
       {"help", "help"},
       ParseErrorKind::kHelp,
       "Print this message or the help of the given subcommand(s)\n\nUsage: prog help [OPTIONS] [COMMAND]...\n"},
      {"no arguments", {}, ParseErrorKind::kHelpForMissingArguments, "A test program\n"},
      {"family without subcommand", {"group"}, ParseErrorKind::kHelpForMissingArguments, "A group\n"},
      {"globals before a family count as none",
       {"--quiet", "group"},
       ParseErrorKind::kHelpForMissingArguments,
       "A group\n"},
  };
  for (const Case& c : cases) {
    auto m = parse(c.args);
    const ParseError* e = refusal_of(m);
    ASSERT_NE(e, nullptr) << c.name;
    EXPECT_EQ(e->kind(), c.kind) << c.name;
    EXPECT_EQ(e->text().substr(0, c.starts_with.size()), c.starts_with) << c.name;
    // Help that was asked for ends with 0, as does the version; help shown because something was
    // missing ends with 2, so a script sees a failure.
    EXPECT_EQ(e->exit_status(), c.kind == ParseErrorKind::kHelpForMissingArguments ? 2 : 0) << c.name;
  }
  // After the command word the family has an argument of its own.
  auto parsed = parse({"group", "--quiet"});
  const ParseError* after = refusal_of(parsed);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->kind(), ParseErrorKind::kMissingSubcommand);
}

// A variable is read from the environment the parse is given, whatever the
// process's own holds.
TEST(Parser, EnvironmentFallbackAndCommandLineWins) {
  // No subcommand is required here, so an empty argument list parses and leaves the values to the
  // environment.
  CommandDef root("prog");
  root.arg(ArgDef::option("context").with_env("PROG_CONTEXT"));
  root.arg(ArgDef::option("output").one_of({"table", "json"}).with_env("PROG_OUTPUT"));
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::optional<std::string> context;
    bool given;
  };
  const Case cases[] = {
      {"from the environment", {}, {{"PROG_CONTEXT", "from-env"}}, "from-env", false},
      {"the command line wins", {"--context", "cli"}, {{"PROG_CONTEXT", "from-env"}}, "cli", true},
      {"an empty value is a value", {}, {{"PROG_CONTEXT", ""}}, "", false},
      {"unset", {}, {{"OTHER", "x"}}, std::nullopt, false},
  };
  for (const Case& c : cases) {
    auto m = parse_command_line(root, c.args, variables(c.env));
    ASSERT_TRUE(m) << c.name << ": " << m.error().to_string();
    EXPECT_EQ(m->get_one("context"), c.context) << c.name;
    EXPECT_EQ(m->given("context"), c.given) << c.name;
  }
  // A value from the environment is checked as a typed one is.
  const auto unchecked = parse_command_line(root, {}, variables({{"PROG_OUTPUT", "yaml"}}));
  const ParseError* refused = refusal_of(unchecked);
  ASSERT_NE(refused, nullptr);
  EXPECT_TRUE(refused->text().starts_with("error: invalid value 'yaml' for '--output <OUTPUT>'")) << refused->text();
}

TEST(Jaro, SimilarityOfWords) {
  EXPECT_DOUBLE_EQ(jaro_similarity("same", "same"), 1.0);
  EXPECT_DOUBLE_EQ(jaro_similarity("abc", "xyz"), 0.0);
  // Six letters match and one pair, T and H, is swapped: (6/6 + 6/6 + 5/6) / 3 is about 0.944.
  EXPECT_NEAR(jaro_similarity("MARTHA", "MARHTA"), 0.944, 0.001);
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

// The rules some families need beyond plain options: a value that may begin
// with '-', a pair of which one must be given, an option that another one
// replaces, and a command whose optional subcommand replaces its options.
CommandDef family_rules_fixture() {
  CommandDef root("prog");
  CommandDef hosts("hosts");
  // The value is text, not a signed number, so a leading hyphen has to be allowed explicitly for
  // `-name` to be taken as the value.
  hosts.arg(ArgDef::option("sort").allow_leading_hyphen());
  hosts.arg(ArgDef::flag("stale"));
  CommandDef bind("bind");
  // The two rules together demand exactly one of the pair: neither given lists both as missing,
  // and both given is a conflict, declared here on one side and enough for both.
  bind.arg(ArgDef::option("user").make_required_unless("team").conflicts_with_arg("team"));
  bind.arg(ArgDef::option("team").make_required_unless("user"));
  CommandDef owner("owner");
  // `--none` waives the requirement but is not required itself, so a bare `owner` lists only
  // `--team` as missing.
  owner.arg(ArgDef::option("team").make_required_unless("none").conflicts_with_arg("none"));
  owner.arg(ArgDef::flag("none"));
  CommandDef agents("agents");
  agents.arg(ArgDef::option("kind"));
  // Makes a subcommand and the options of `agents` exclude one another: `agents --kind vector
  // summary` is refused, while either part alone is accepted.
  agents.conflict_args_with_subcommands();
  CommandDef summary("summary");
  summary.arg(ArgDef::option("by").make_required());
  agents.subcommand(std::move(summary));
  root.subcommand(std::move(hosts)).subcommand(std::move(bind)).subcommand(std::move(owner));
  root.subcommand(std::move(agents));
  return root;
}

struct RuleCase {
  const char* name;
  std::vector<std::string> line;
  // Empty when the line is accepted.
  std::string error_start;
};

TEST(ParserFamilyRules, AcceptsAndRefuses) {
  const std::vector<RuleCase> cases = {
      {"hyphen value taken as the value", {"hosts", "--sort", "-name"}, ""},
      {"hyphen value attached", {"hosts", "--sort=-name"}, ""},
      {"either member satisfies the pair (user)", {"bind", "--user", "u"}, ""},
      {"either member satisfies the pair (team)", {"bind", "--team", "t"}, ""},
      {"neither member of the pair",
       {"bind"},
       "error: the following required arguments were not provided:\n  --user <USER>\n  --team <TEAM>\n"},
      {"both members of the pair",
       {"bind", "--user", "u", "--team", "t"},
       "error: the argument '--user <USER>' cannot be used with '--team <TEAM>'"},
      {"replacing flag waives the option", {"owner", "--none"}, ""},
      {"option without its replacement", {"owner", "--team", "ops"}, ""},
      {"neither option nor replacement",
       {"owner"},
       "error: the following required arguments were not provided:\n  --team <TEAM>\n"},
      {"command alone, no subcommand", {"agents"}, ""},
      {"own option, no subcommand", {"agents", "--kind", "vector"}, ""},
      {"subcommand alone", {"agents", "summary", "--by", "kind"}, ""},
      {"option then subcommand",
       {"agents", "--kind", "vector", "summary", "--by", "kind"},
       "error: the subcommand 'summary' cannot be used with '--kind <KIND>'"},
      {"subcommand's own required argument",
       {"agents", "summary"},
       "error: the following required arguments were not provided:\n  --by <BY>\n"},
  };
  for (const RuleCase& c : cases) {
    auto m = parse_command_line(family_rules_fixture(), c.line, no_variables);
    if (c.error_start.empty()) {
      EXPECT_TRUE(m) << c.name << ": " << m.error().to_string();
      continue;
    }
    const ParseError* refusal = refusal_of(m);
    ASSERT_NE(refusal, nullptr) << c.name;
    EXPECT_EQ(refusal->text().substr(0, c.error_start.size()), c.error_start) << c.name;
  }
  // The table shows that the line is accepted; this reads the value back to show that the hyphen
  // stayed in it.
  auto sorted = parse_command_line(family_rules_fixture(), {"hosts", "--sort", "-name"}, no_variables);
  ASSERT_TRUE(sorted);
  EXPECT_EQ(sorted->subcommand_matches()->get_one("sort"), "-name");
}

int stand_in_builds = 0;

CommandDef build_stand_in(std::string_view name) {
  ++stand_in_builds;
  CommandDef cmd(std::string(name), "Built in full");
  cmd.arg(ArgDef::flag("deep").with_help("Only in the full definition"));
  return cmd;
}

// A stand-in is built when the command line reaches it, once, and not for
// any other command or for the parent's help, which shows its description.
TEST(Parser, StandInsAreBuiltOnlyWhenReached) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int builds;
    const char* shown;  // in the request's text, or a given flag's name
  };
  const Case cases[] = {
      {"another command", {"run"}, 0, ""},
      {"the parent's help", {"--help"}, 0, "later  Stand-in"},
      {"a wrong name", {"latr"}, 0, "a similar subcommand exists: 'later'"},
      {"its arguments", {"later", "--deep"}, 1, "deep"},
      {"its help", {"later", "--help"}, 1, "Only in the full definition"},
      {"help of it", {"help", "later"}, 1, "Built in full"},
  };
  for (const Case& c : cases) {
    CommandDef root = fixture();
    CommandDef stand_in("later", "Stand-in");
    stand_in.build = build_stand_in;
    root.subcommand(std::move(stand_in));
    // Reset after the grammar is assembled and before the parse, so the count covers the parse
    // alone.
    stand_in_builds = 0;
    auto m = parse_command_line(root, c.args, no_variables);
    EXPECT_EQ(stand_in_builds, c.builds) << c.name;
    if (m) {
      const Matches* later = m->subcommand_matches();
      // An empty `shown` leaves nothing to look up in an accepted parse; otherwise it names a flag
      // that exists only in the built definition.
      if (*c.shown) {
        EXPECT_TRUE(later->get_flag(c.shown)) << c.name;
      }
    } else {
      EXPECT_NE(m.error().cause<ParseError>()->text().find(c.shown), std::string::npos) << c.name;
    }
  }
}

}  // namespace
}  // namespace wick
