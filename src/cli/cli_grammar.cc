/*
 * Builds the root of wickctl's command grammar and turns a finished parse back into a Cli record.
 * A table pairs the rows of the commands handled here with their run functions, and top_commands
 * puts those rows ahead of the families' rows; both grammars and the reading of a parse walk that
 * one list, so they agree on names and order. A row's reader packs its arguments into a std::any,
 * which the matching run function casts back to the same type. Argument ids are plain strings, so
 * the functions that define and read them must change together.
 */
#include "cli/cli_grammar.h"

#include <array>

#include "cli/commands_command.h"
#include "cli/context_command.h"
#include "cli/family_table.h"
#include "cli/login.h"
#include "core/client_version.h"
#include "grammar/reader_errors.h"

namespace wick {
namespace {

void add_login_args(CommandDef& cmd) {
  cmd.with_effect(CommandEffect::RemoteRead);
  cmd.arg(ArgDef::option("server").make_required().with_help("Tenant (or platform) URL, e.g. " +
                                                             std::string(kExampleTenantUrl)));
  cmd.arg(ArgDef::option("name").with_help("Context name (default: the server's host name)"));
  cmd.arg(ArgDef::option("ca_cert").with_value_name("FILE").path().with_help(
      "CA certificates (PEM) to trust for the server, kept with the context (a private CA)"));
}

void add_context_commands(CommandDef& cmd) {
  cmd.subcommand(CommandDef("list", "List contexts").with_effect(CommandEffect::LocalRead));
  cmd.subcommand(CommandDef("use", "Make a context current")
                     .with_effect(CommandEffect::LocalStage)
                     .arg(ArgDef::positional("name")));
}

void add_commands_args(CommandDef& cmd) {
  cmd.with_effect(CommandEffect::LocalRead);
  cmd.arg(ArgDef::flag("json").with_help("Print the registry as JSON (for the browser assistant)"));
  cmd.arg(ArgDef::flag("assistant").with_help("Only the commands the assistant's shell offers"));
}

// An absent value and one that names no OutputFormat end in the same error. Neither should come
// from a command line, as the option has a default and is limited to the enum's own names; they
// mean that definition and reader disagree.
Result<Global> read_global(const Matches& m) {
  Global g;
  auto output = m.get_one("output");
  if (!output) return missing_value("output");
  auto format = parse_value<OutputFormat>(*output);
  if (!format) return missing_value("output");
  g.output = *format;
  WICK_ASSIGN(g.no_wait, read_flag(m, "no_wait"));
  g.context = m.get_one("context");
  return g;
}

// An empty --name stays an empty string in args.name and is not taken for an absent one; what to
// make of it is left to the run.
Result<std::any> read_login(const Matches& m) {
  LoginArgs args;
  auto server = m.get_one("server");
  if (!server) return missing_value("server");
  args.server = *server;
  args.name = m.get_one("name");
  if (auto ca = m.get_one("ca_cert")) args.ca_cert = std::filesystem::path(*ca);
  return std::any(std::move(args));
}

Result<std::any> read_context(const Matches& m) {
  const std::string* sub = m.subcommand_name();
  if (!sub) return missing_subcommand();
  if (*sub == "list") return std::any(ContextCommand{ContextCommand::Kind::List, {}});
  if (*sub == "use") {
    auto name = m.subcommand_matches()->get_one("name");
    if (!name) return missing_value("name");
    return std::any(ContextCommand{ContextCommand::Kind::Use, *name});
  }
  // Reached when add_context_commands gains a subcommand that has no case above.
  return unrecognized_subcommand(*sub);
}

Result<std::any> read_commands(const Matches& m) {
  CommandsArgs args;
  WICK_ASSIGN(args.json, read_flag(m, "json"));
  WICK_ASSIGN(args.assistant, read_flag(m, "assistant"));
  return std::any(args);
}

// The cast throws std::bad_any_cast unless the arguments came from read_commands, so a row must
// keep its reader and run function as a pair.
Result<int> run_commands(const CommandContext& ctx, const std::any& args) {
  return run_commands_command(ctx, std::any_cast<const CommandsArgs&>(args));
}

Status run_login_command(const Cli& cli, ProcessIo& io, const Environment& env) {
  return run_login(std::any_cast<const LoginArgs&>(cli.command.args), io, env);
}

Status run_context(const Cli& cli, ProcessIo& io, const Environment& env) {
  return run_context_command(std::any_cast<const ContextCommand&>(cli.command.args), io, env,
                             cli.global.output == OutputFormat::Json);
}

// One of wickctl's own commands: its row, and its run when it needs no
// client.
struct OwnCommand {
  CommandFamily row;
  // Null for `commands`, which runs through its row's run function; a command here has one of the
  // two, not both.
  RunWithoutClient without_client;
};

// wickctl's own commands, ahead of the families: the one place that knows
// them. `login` and `context` have no run function in their row: the main
// body runs them before it prepares a client.
constexpr std::array kOwnCommands = {
    OwnCommand{CommandFamily{"login", "Store a context (server and API token) and make it current", Takes::Options,
                             add_login_args, read_login, nullptr},
               run_login_command},
    OwnCommand{CommandFamily{"context", "List or switch contexts", Takes::Subcommands, add_context_commands,
                             read_context, nullptr},
               run_context},
    OwnCommand{CommandFamily{"commands", "Print the command registry (names, arguments, effects)", Takes::Options,
                             add_commands_args, read_commands, run_commands},
               nullptr},
};

}  // namespace

std::vector<const CommandFamily*> top_commands() {
  std::vector<const CommandFamily*> out;
  for (const OwnCommand& own : kOwnCommands) out.push_back(&own.row);
  for (const CommandFamily& family : command_families()) out.push_back(&family);
  return out;
}

bool is_own_command(std::string_view name) {
  for (const OwnCommand& own : kOwnCommands) {
    if (own.row.name == name) return true;
  }
  return false;
}

// Compares addresses, not names: command.family must point at the row in the table, as
// top_commands hands it out and cli_from_matches stores it. A copy of the row would match nothing
// and give nullptr, as a family does.
RunWithoutClient run_without_client(const ParsedCommand& command) {
  for (const OwnCommand& own : kOwnCommands) {
    if (&own.row == command.family) return own.without_client;
  }
  return nullptr;
}

namespace {

// The root without its commands.
CommandDef cli_root() {
  CommandDef root("wickctl", "Command-line client of the Glimmerwick management API");
  root.arg(ArgDef::option("output")
               .with_short('o')
               .one_of(possible_value_names<OutputFormat>())
               .with_default(default_value_text(DefaultText::Output))
               .make_global()
               .with_help("Output format: tables for people, or the API response unchanged"));
  root.arg(
      ArgDef::flag("no_wait").make_global().with_help("Print the operation id instead of waiting for long operations"));
  root.arg(ArgDef::option("context")
               .with_env("WICKCTL_CONTEXT")
               .make_global()
               .with_help("Context to use instead of the current one"));

  // With options but no command, as in `wickctl --output json`, the parser refuses the line.
  root.require_subcommand();
  root.version = std::string(kClientVersion);
  return root;
}

// The whole definition of the top-level command `name`.
CommandDef build_top_command(std::string_view name) {
  for (const OwnCommand& own : kOwnCommands) {
    if (own.row.name == name) return top_command_def(own.row);
  }
  return top_command_def(*find_family(name));
}

}  // namespace

CommandDef cli_command() {
  CommandDef root = cli_root();
  for (const CommandFamily* row : top_commands()) root.subcommand(top_command_def(*row));
  return root;
}

CommandDef cli_command_on_demand() {
  CommandDef root = cli_root();
  for (const CommandFamily* row : top_commands()) root.subcommand(top_command_stub(*row, build_top_command));
  return root;
}

Result<Cli> cli_from_matches(const Matches& matches) {
  Matches m = matches;
  // The global options are read first, so a parse without `output` is refused for that even when
  // its subcommand is missing or unknown as well.
  WICK_ASSIGN(Global global, read_global(m));
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  for (const CommandFamily* row : top_commands()) {
    if (row->name != *name) continue;
    WICK_ASSIGN(std::any args, row->read(*m.subcommand_matches()));
    return Cli{std::move(global), ParsedCommand{row, std::move(args)}};
  }
  return unrecognized_subcommand(*name);
}

}  // namespace wick
