/*
 * Checks the root grammar by parsing command lines and looking at the resulting Cli record or the
 * kind of refusal. Many cases go through parse_cli, which runs the complete grammar, the parser
 * and the reader in turn; others walk the definitions, or compare the on-demand grammar with the
 * complete one through a text form of the parse. Expected names and help paths come from the
 * family table and the registry, so a new family is covered there without a change here. The last
 * test skips the parser and hands the reader matches made by hand.
 */
#include "cli/cli_grammar.h"

#include <sstream>

#include <gtest/gtest.h>

#include "cli/family_table.h"
#include "cli/registry.h"
#include "commands/validate/validate_family.h"
#include "core/json.h"
#include "core/testing/variables.h"
#include "grammar/parser.h"

namespace wick {
namespace {

// Failures of the parser and of the reader come back alike as the error. The default environment
// holds no variables, so a WICKCTL_CONTEXT set where the tests run cannot leak into a result.
Result<Cli> parse_cli(std::vector<std::string> args, const EnvLookup& env = no_variables) {
  CommandDef grammar = cli_command();
  WICK_ASSIGN(Matches matches, parse_command_line(grammar, args, env));
  return cli_from_matches(matches);
}

TEST(CliGrammar, TopLevelCommandsInGrammarOrder) {
  // The order of help and of the registry: wickctl's own commands, then
  // the family table's rows as they stand.
  std::vector<std::string_view> names = {"login", "context", "commands"};
  for (const CommandFamily& family : command_families()) names.push_back(family.name);
  CommandDef root = cli_command();
  // Stops the test on a difference, as the loop below indexes `names` by position in
  // root.subcommands.
  ASSERT_EQ(root.subcommands.size(), names.size());
  for (std::size_t i = 0; i < root.subcommands.size(); ++i) {
    EXPECT_EQ(root.subcommands[i].name, names[i]);
    EXPECT_FALSE(root.subcommands[i].about.empty()) << names[i];
    // The first three names are wickctl's own: `commands` at 2 must answer true, the first family
    // at 3 false.
    EXPECT_EQ(is_own_command(names[i]), i < 3) << names[i];
  }
  EXPECT_EQ(root.find_subcommand("validate")->about, "L0\u2013L2 diagnostics of the base plus the overlay");
  // The root takes its version from kClientVersion, so a new client version has to be entered here
  // too.
  EXPECT_EQ(root.version, "1.0.0-rc.6");
}

// A row says what its command takes; its augment must agree.
TEST(CliGrammar, EachRowTakesWhatItsGrammarDefines) {
  for (const CommandFamily* row : top_commands()) {
    CommandDef cmd = top_command_def(*row);
    switch (row->takes) {
      case Takes::Nothing:
        EXPECT_TRUE(cmd.args.empty() && cmd.subcommands.empty()) << row->name;
        break;
      case Takes::Options:
        // An Options row may still define subcommands, as long as the command can run without one.
        EXPECT_FALSE(cmd.args.empty()) << row->name;
        EXPECT_FALSE(cmd.subcommand_required) << row->name;
        break;
      case Takes::Subcommands:
        EXPECT_FALSE(cmd.subcommands.empty()) << row->name;
        EXPECT_TRUE(cmd.subcommand_required) << row->name;
        break;
    }
  }
}

TEST(CliGrammar, FamiliesWithSubcommandsShowTheirHelpWhenGivenNothing) {
  CommandDef root = cli_command();
  for (const CommandDef& cmd : root.subcommands) {
    if (!cmd.subcommand_required) continue;
    // The command's name alone must yield its help, unlike the root given `--output json` alone,
    // which ParserRefusalsOfTheRootGrammar expects to end in kMissingSubcommand.
    auto m = parse_command_line(root, {cmd.name}, no_variables);
    ASSERT_FALSE(m) << cmd.name;
    EXPECT_EQ(m.error().cause<ParseError>()->kind(), ParseErrorKind::kHelpForMissingArguments) << cmd.name;
  }
}

TEST(CliGrammar, OutputBeforeAndAfterCommandWords) {
  // A global option is accepted at the root, between the command words and after the last one, and
  // reaches the same Global field from each place.
  const std::vector<std::vector<std::string>> lines = {{"-o", "json", "context", "list"},
                                                       {"context", "list", "-o", "json"},
                                                       {"context", "-o", "json", "list"},
                                                       {"--output=json", "commands"}};
  for (const auto& line : lines) {
    auto cli = parse_cli(line);
    ASSERT_TRUE(cli) << line[0];
    EXPECT_EQ(cli->global.output, OutputFormat::Json) << line[0];
  }
  auto plain = parse_cli({"commands"});
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->global.output, OutputFormat::Table);
  EXPECT_FALSE(plain->global.no_wait);
}

TEST(CliGrammar, ContextOptionFallsBackToTheEnvironment) {
  const EnvLookup env = variables({{"WICKCTL_CONTEXT", "staging"}});
  // The same environment serves both parses, so the second shows that the option wins over the
  // variable: `prod`, not `staging`.
  auto from_env = parse_cli({"commands"}, env);
  auto given = parse_cli({"commands", "--context", "prod"}, env);
  ASSERT_TRUE(from_env);
  EXPECT_EQ(from_env->global.context, "staging");
  ASSERT_TRUE(given);
  EXPECT_EQ(given->global.context, "prod");
  auto none = parse_cli({"commands"});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->global.context, std::nullopt);
}

TEST(CliGrammar, RecordsOfTheBuiltInCommands) {
  auto login = parse_cli({"login", "--server", "https://x", "--name", "", "--ca-cert", "ca.pem", "--no-wait"});
  ASSERT_TRUE(login);
  EXPECT_EQ(login->command.family->name, "login");
  const auto& args = std::any_cast<const LoginArgs&>(login->command.args);
  EXPECT_EQ(args.server, "https://x");
  // An unset optional does not equal "", so this passes only if the empty name was kept as given.
  EXPECT_EQ(args.name, "");
  EXPECT_EQ(args.ca_cert, std::filesystem::path("ca.pem"));
  EXPECT_TRUE(login->global.no_wait);

  auto use = parse_cli({"context", "use", "prod"});
  ASSERT_TRUE(use);
  const auto& ctx = std::any_cast<const ContextCommand&>(use->command.args);
  EXPECT_EQ(ctx.kind, ContextCommand::Kind::Use);
  EXPECT_EQ(ctx.name, "prod");

  auto commands = parse_cli({"commands", "--json", "--assistant"});
  ASSERT_TRUE(commands);
  const auto& flags = std::any_cast<const CommandsArgs&>(commands->command.args);
  EXPECT_TRUE(flags.json);
  EXPECT_TRUE(flags.assistant);

  // `tenant` is a family now: its record is the family's own.
  auto tenant = parse_cli({"tenant", "show"});
  ASSERT_TRUE(tenant);
  EXPECT_EQ(tenant->command.family->name, "tenant");

  auto validate = parse_cli({"validate"});
  ASSERT_TRUE(validate);
  EXPECT_TRUE(std::any_cast<const ValidateArgs&>(validate->command.args).paths.empty());

  auto status = parse_cli({"status"});
  ASSERT_TRUE(status);
  EXPECT_EQ(status->command.family->name, "status");
  // `status` takes nothing, so its std::any stays empty; casting it to an argument record would
  // throw.
  EXPECT_FALSE(status->command.args.has_value());
}

TEST(CliGrammar, ParserRefusalsOfTheRootGrammar) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    ParseErrorKind kind;
  };
  // Values are matched by case, so JSON is not json, and an empty value has a kind of its own
  // rather than being an invalid one. --version belongs to the root: behind `placements` it is an
  // unknown argument.
  const Case cases[] = {
      {"output in capitals", {"--output", "JSON", "commands"}, ParseErrorKind::kInvalidValue},
      {"empty output", {"--output", "", "commands"}, ParseErrorKind::kEmptyValue},
      {"output twice", {"--output", "json", "--output", "table", "commands"}, ParseErrorKind::kUsedMultipleTimes},
      {"login without server", {"login"}, ParseErrorKind::kMissingRequiredArgument},
      {"empty CA path", {"login", "--server", "https://x", "--ca-cert", ""}, ParseErrorKind::kEmptyValue},
      {"context use without name", {"context", "use"}, ParseErrorKind::kMissingRequiredArgument},
      {"context use with two names", {"context", "use", "a", "b"}, ParseErrorKind::kUnknownArgument},
      {"no command", {"--output", "json"}, ParseErrorKind::kMissingSubcommand},
      {"version after a command", {"placements", "--version"}, ParseErrorKind::kUnknownArgument},
      {"argument of a command that takes nothing", {"status", "x"}, ParseErrorKind::kUnknownArgument},
  };
  for (const Case& c : cases) {
    auto cli = parse_cli(c.args);
    ASSERT_FALSE(cli) << c.name;
    EXPECT_EQ(cli.error().cause<ParseError>()->kind(), c.kind) << c.name;
  }
}

// What a parse comes to, as text: the refusal or request shown, or the path
// of commands chosen with the values of each level's arguments.
std::string parse_outcome(const CommandDef& grammar, const std::vector<std::string>& args) {
  // Requests for help or the version arrive as errors as well, so their whole text is compared.
  auto m = parse_command_line(grammar, args, no_variables);
  if (!m) return m.error().to_string();
  std::ostringstream out;
  for (const Matches* level = &*m; level; level = level->subcommand_matches()) {
    // The ids whose values enter the comparison; an argument with another id needs its id added
    // here to be compared.
    for (const char* id : {"output", "no_wait", "context", "kind", "paths", "files", "objects", "json"}) {
      for (const std::string& value : level->get_many(id)) out << id << "=" << value << " ";
    }
    // A level writes its values and then the name of the next, so `context use` reads as the
    // root's values, `> context`, the values of context, `> use`, the values of use.
    if (const std::string* name = level->subcommand_name()) out << "> " << *name << " ";
  }
  return out.str();
}

// The grammar built on demand answers every command line as the complete
// one does: the help of every command path, through both ways of asking,
// and the parses and refusals around the top-level commands.
TEST(CliGrammar, OnDemandGrammarParsesAsTheCompleteOne) {
  const CommandDef complete = cli_command();
  const CommandDef on_demand = cli_command_on_demand();
  std::vector<std::vector<std::string>> lines = {
      {},
      {"--help"},
      {"--version"},
      {"-V"},
      {"help"},
      {"help", "help"},
      {"help", "nosuch"},
      {"hostz"},
      {"-o", "json", "hosts", "--kind", "x"},
      {"hosts", "--kind"},
      {"agents", "--kind", "x", "summary"},
      {"mib", "a.txt", "--object", "ifTable", "-o", "json"},
      {"context"},
      {"context", "use"},
      {"changeset"},
      {"changeset", "nosuch"},
      {"--output", "json"},
      {"--no-wait", "status", "extra"},
      {"--", "status"},
      {"commands", "--json"},
      {"login"},
  };
  // Adds two lines for each registry entry: an entry `context use` gives `context use --help` and
  // `help context use`. The first is a copy taken before `help` goes in front of the path.
  for (const CommandEntry& entry : collect_command_entries()) {
    std::vector<std::string> path;
    std::istringstream words(entry.name);
    for (std::string word; words >> word;) path.push_back(word);
    std::vector<std::string> help = path;
    help.push_back("--help");
    lines.push_back(help);
    path.insert(path.begin(), "help");
    lines.push_back(path);
  }
  for (const auto& line : lines) {
    std::string shown;
    for (const std::string& word : line) shown += word + " ";
    EXPECT_EQ(parse_outcome(on_demand, line), parse_outcome(complete, line)) << shown;
  }
}

TEST(CliGrammar, ReaderFallbacksWhenGrammarAndReaderDisagree) {
  // Filled by hand, because the parser refuses a line without a command itself. Both `output` and
  // `no_wait` are set so that the reader gets past the global options and as far as the command.
  Matches no_command;
  no_command.slot("output").values = {"table"};
  no_command.slot("no_wait").values = {"false"};
  auto missing = cli_from_matches(no_command);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().to_string(), "error: a subcommand is required but one was not provided\n");

  Matches unknown = no_command;
  unknown.set_subcommand("frobnicate", Matches());
  auto unrecognized = cli_from_matches(unknown);
  ASSERT_FALSE(unrecognized);
  EXPECT_EQ(unrecognized.error().to_string(), "error: the subcommand 'frobnicate' wasn't recognized\n");

  // `no_wait` is absent too, yet the error names `output`, which is read first; the valid command
  // `status` is never looked up.
  Matches no_output;
  no_output.set_subcommand("status", Matches());
  auto output = cli_from_matches(no_output);
  ASSERT_FALSE(output);
  EXPECT_EQ(output.error().to_string(), "error: the following required argument was not provided: output\n");
}

}  // namespace
}  // namespace wick
