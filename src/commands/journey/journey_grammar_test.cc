/*
 * Runs command lines through the real parser and readers and checks the records or refusals that
 * come out. Two table tests cover accepted and refused lines; the other tests inspect the command
 * tree directly, without parsing. They share journey_root(), which builds a fresh tree on each
 * call, so no state passes from one test to another.
 */
#include "commands/journey/journey_grammar.h"

#include <gtest/gtest.h>

#include "grammar/command_def.h"
#include "grammar/parse_error.h"
#include "grammar/parser.h"

namespace wick {
namespace {

// A root with `journey` as its one subcommand. require_subcommand() is called here because
// augment_journey_commands sets it for the nested `explore` but not for the `journey` it is given.
CommandDef journey_root() {
  CommandDef root("wickctl");
  CommandDef journey("journey", "Journeys");
  journey.require_subcommand();
  augment_journey_commands(journey);
  root.subcommand(std::move(journey));
  return root;
}

// Puts "journey" in front, so the cases list only the words after it. A parse error returns from
// the WICK_ASSIGN line; the dereference after it relies on a successful parse of a line starting
// with "journey" having chosen that subcommand.
Result<JourneyCommand> journey_command(const std::vector<std::string>& rest) {
  std::vector<std::string> line = {"journey"};
  line.insert(line.end(), rest.begin(), rest.end());
  WICK_ASSIGN(Matches m, parse_command_line(journey_root(), line));
  return journey_command_from_matches(*m.subcommand_matches());
}

// Compares whole records, so a value that lands in the wrong field fails even where both fields
// have the same type.
TEST(JourneyGrammar, LinesBecomeRecords) {
  struct Case {
    const char* name;
    std::vector<std::string> line;
    JourneyCommand want;
  };
  // Cases named "passes the grammar" pin down what the parser leaves undecided, such as `explore
  // start` with no target or `explore do` with both a script and --file. Paths like "no/such/dir"
  // show that existence is not checked while parsing.
  const std::vector<Case> cases = {
      {"list", {"list"}, JourneyList{}},
      {"list takes any status text", {"list", "--status", "whatever it is"}, JourneyList{"whatever it is"}},
      {"show", {"show", "a b"}, JourneyShow{"a b"}},
      {"run on all runners", {"run", "login"}, JourneyRun{"login", std::nullopt}},
      {"run on one runner", {"run", "login", "--runner", "r1"}, JourneyRun{"login", "r1"}},
      {"runs without --all", {"runs", "login"}, JourneyRuns{"login", false}},
      {"runs with --all", {"runs", "login", "--all"}, JourneyRuns{"login", true}},
      {"run-show", {"run-show", "jr-1", "--evidence", "ev/new"}, JourneyRunShow{"jr-1", "ev/new"}},
      {"try with a new --out", {"try", "j.toml", "--out", "no/such/dir", "--runner", "r"},
       JourneyTry{"j.toml", "no/such/dir", "r"}},
      {"import-chrome: name first, file second", {"import-chrome", "login", "rec.json"},
       JourneyImportChrome{"login", "rec.json", std::nullopt, std::nullopt, std::nullopt}},
      {"import-chrome with every option",
       {"import-chrome", "login", "rec.json", "--owner", "web", "--selector", "env=prod", "--interval", "1m"},
       JourneyImportChrome{"login", "rec.json", "web", "env=prod", "1m"}},
      {"explore start: --allow in order, never split",
       {"explore", "start", "https://a", "--allow", "a", "--allow", "b,c", "--viewport", "1x2", "--runner", "r",
        "--screenshot", "s.png"},
       JourneyExplore{ExploreStart{"https://a", std::nullopt, std::nullopt, {"a", "b,c"}, "1x2", "r", "s.png"}}},
      {"explore start with a URL and --journey", {"explore", "start", "https://a", "--journey", "j.toml"},
       JourneyExplore{ExploreStart{"https://a", std::nullopt, "j.toml", {}, std::nullopt, std::nullopt, std::nullopt}}},
      {"explore start with nothing passes the grammar", {"explore", "start"}, JourneyExplore{ExploreStart{}}},
      {"explore do with a script in one word",
       {"explore", "do", "app.click({ role: \"button\", name: 'Next' })", "--session", "s1"},
       JourneyExplore{ExploreDo{"app.click({ role: \"button\", name: 'Next' })", std::nullopt, std::nullopt, "s1"}}},
      {"explore do with a script and --file passes the grammar", {"explore", "do", "x", "--file", "f.js"},
       JourneyExplore{ExploreDo{"x", "f.js", std::nullopt, std::nullopt}}},
      {"explore do --screenshot to a path that need not exist",
       {"explore", "do", "x", "--screenshot", "no/such/dir/s.png"},
       JourneyExplore{ExploreDo{"x", std::nullopt, "no/such/dir/s.png", std::nullopt}}},
      {"explore snapshot", {"explore", "snapshot", "--screenshot", "new/s.png"},
       JourneyExplore{ExploreSnapshot{"new/s.png", std::nullopt}}},
      {"explore stop without --session", {"explore", "stop"}, JourneyExplore{ExploreStop{}}},
      {"explore list", {"explore", "list"}, JourneyExplore{ExploreList{}}},
      {"explore runners", {"explore", "runners"}, JourneyExplore{ExploreRunners{}}},
      {"explore pair", {"explore", "pair"}, JourneyExplore{ExplorePair{}}},
  };
  for (const Case& c : cases) {
    auto got = journey_command(c.line);
    // ASSERT stops the test before *got is read from a failed result. The streamed message is
    // evaluated only on failure, so error() is not called on a success.
    ASSERT_TRUE(got) << c.name << ": " << got.error().to_string();
    EXPECT_TRUE(*got == c.want) << c.name;
  }
}

// Each line has to fail in the parser with the given kind and exit status 2.
TEST(JourneyGrammar, RefusedLines) {
  struct Case {
    const char* name;
    std::vector<std::string> line;
    ParseErrorKind kind;
  };
  // An empty line stands for `journey` alone, since the helper adds that word. The two repeated
  // options contrast with --allow, which may be given several times; `--all=yes` fails because a
  // flag takes no value.
  const std::vector<Case> cases = {
      {"journey alone shows its help", {}, ParseErrorKind::kHelpForMissingArguments},
      {"explore alone shows its help", {"explore"}, ParseErrorKind::kHelpForMissingArguments},
      {"a URL with --app", {"explore", "start", "https://a", "--app", "calc"}, ParseErrorKind::kArgumentConflict},
      {"--runner twice", {"run", "login", "--runner", "a", "--runner", "b"}, ParseErrorKind::kUsedMultipleTimes},
      {"--session twice", {"explore", "stop", "--session", "a", "--session", "b"},
       ParseErrorKind::kUsedMultipleTimes},
      {"a value attached to --all", {"runs", "login", "--all=yes"}, ParseErrorKind::kTooManyValues},
      {"import-chrome without FILE", {"import-chrome", "login"}, ParseErrorKind::kMissingRequiredArgument},
      {"show without NAME", {"show"}, ParseErrorKind::kMissingRequiredArgument},
      {"list takes no word", {"explore", "list", "x"}, ParseErrorKind::kUnknownArgument},
      {"pair takes no word", {"explore", "pair", "x"}, ParseErrorKind::kUnknownArgument},
      {"runners takes no word", {"explore", "runners", "x"}, ParseErrorKind::kUnknownArgument},
      {"unknown subcommand", {"delete", "x"}, ParseErrorKind::kInvalidSubcommand},
  };
  for (const Case& c : cases) {
    auto got = journey_command(c.line);
    ASSERT_FALSE(got) << c.name;
    // The cause is null when the error did not come from the parser, for example from a reader
    // function. Asserting on it shows where the line was refused and guards the dereferences
    // below.
    const ParseError* refusal = got.error().cause<ParseError>();
    ASSERT_NE(refusal, nullptr) << c.name;
    EXPECT_EQ(refusal->kind(), c.kind) << c.name << ": " << refusal->text();
    EXPECT_EQ(refusal->exit_status(), 2) << c.name;
  }
}

TEST(JourneyGrammar, HelpListsTheSubcommandsInOrder) {
  // Kept in a named local because `journey` and `explore` are references into this tree; taken
  // from a temporary, they would dangle after the statement.
  const CommandDef root = journey_root();
  const CommandDef& journey = *root.find_subcommand("journey");
  std::vector<std::string> names;
  for (const CommandDef& sub : journey.subcommands) names.push_back(sub.name);
  EXPECT_EQ(names, (std::vector<std::string>{"list", "show", "run", "runs", "run-show", "try", "explore",
                                             "import-chrome"}));
  const CommandDef& explore = *journey.find_subcommand("explore");
  // Both flags matter: one makes a subcommand mandatory, the other turns a bare `explore` into
  // help, which RefusedLines sees as kHelpForMissingArguments.
  EXPECT_TRUE(explore.subcommand_required && explore.help_when_no_arguments);
  // Without this the explore names would be appended to the eight journey names already collected.
  names.clear();
  for (const CommandDef& sub : explore.subcommands) names.push_back(sub.name);
  EXPECT_EQ(names, (std::vector<std::string>{"start", "do", "snapshot", "stop", "list", "runners", "pair"}));
}

// The option is declared separately in three places, so this catches one of them drifting to a
// plain text option or to another value name.
TEST(JourneyGrammar, ScreenshotIsAFilePathOnStartDoAndSnapshot) {
  const CommandDef root = journey_root();
  const CommandDef& explore = *root.find_subcommand("journey")->find_subcommand("explore");
  for (const char* name : {"start", "do", "snapshot"}) {
    // find_subcommand is dereferenced unchecked, so a renamed subcommand would crash here rather
    // than fail; the order test above checks those names. The option itself is asserted before
    // use.
    const ArgDef* screenshot = explore.find_subcommand(name)->find_arg("screenshot");
    ASSERT_NE(screenshot, nullptr) << name;
    EXPECT_EQ(screenshot->value_name, "FILE") << name;
    EXPECT_EQ(screenshot->type, ValueType::kPath) << name;
  }
}

}  // namespace
}  // namespace wick
