#include "cli/cli_grammar.h"

#include <array>

#include "commands/family_table.h"
#include "core/client_version.h"
#include "grammar/reader_errors.h"

namespace wick {
namespace {

enum class Takes { Nothing, Options, Subcommands };

struct TopCommandRow {
  TopCommand command;
  std::string_view about;
  Takes takes;
};

// The top-level commands in grammar order.
constexpr std::array<TopCommandRow, 46> kTopCommands = {{
    {TopCommand::Login, "Store a context (server and API token) and make it current", Takes::Options},
    {TopCommand::Context, "List or switch contexts", Takes::Subcommands},
    {TopCommand::Commands, "Print the command registry (names, arguments, effects)", Takes::Options},
    {TopCommand::Spec, "Spec trees", Takes::Subcommands},
    {TopCommand::Status, "Changed files against the base; the change set and its state", Takes::Nothing},
    {TopCommand::Diff, "Diff of the overlay", Takes::Options},
    {TopCommand::Log, "Revisions that changed a file, or the whole spec", Takes::Options},
    {TopCommand::Restore, "Write the files' content at revision N into the working copy", Takes::Options},
    {TopCommand::Rebase, "Move the working copy to the latest revision, merging the overlay three-way",
     Takes::Nothing},
    {TopCommand::Validate, "L0\u2013L2 diagnostics of the base plus the overlay", Takes::Options},
    {TopCommand::Render, "Render the config of a host's agent", Takes::Options},
    {TopCommand::Explain, "Provenance of an instance or option", Takes::Options},
    {TopCommand::Impact, "The impact set and the approval requirements that would apply", Takes::Options},
    {TopCommand::Changeset, "Change sets", Takes::Subcommands},
    {TopCommand::Hosts, "Hosts with their labels; also the way to test a selector", Takes::Options},
    {TopCommand::Host, "One host", Takes::Subcommands},
    {TopCommand::Agents, "Agent instances", Takes::Options},
    {TopCommand::Agent, "One agent instance", Takes::Subcommands},
    {TopCommand::Placements, "Placements with their picks and shortfall", Takes::Nothing},
    {TopCommand::Inventory, "Inventory records pushed to an inventory connection", Takes::Subcommands},
    {TopCommand::Targets, "Target sets: their targets, versions and pushes", Takes::Subcommands},
    {TopCommand::Releases, "The release pointer per agent kind", Takes::Nothing},
    {TopCommand::Rollout, "Rollouts", Takes::Subcommands},
    {TopCommand::Pin, "Pins", Takes::Subcommands},
    {TopCommand::Secret, "Secret values", Takes::Subcommands},
    {TopCommand::Journey, "Journeys", Takes::Subcommands},
    {TopCommand::Usage, "Software usage observation", Takes::Subcommands},
    {TopCommand::TelegrafParse, "Run a Telegraf parser on samples in local wasm", Takes::Options},
    {TopCommand::VectorVrl, "Run a VRL program (a remap source) on events in local wasm", Takes::Options},
    {TopCommand::Mib, "Numeric OIDs of SNMP MIB files; inputs.snmp options for chosen objects", Takes::Options},
    {TopCommand::Import, "Import existing agent configs into the working copy", Takes::Subcommands},
    {TopCommand::Catalog, "Plugins and options of the catalog", Takes::Subcommands},
    {TopCommand::User, "Tenant members", Takes::Subcommands},
    {TopCommand::Team, "Teams", Takes::Subcommands},
    {TopCommand::RoleBinding, "Role bindings", Takes::Subcommands},
    {TopCommand::Connection, "Connections to outside systems that write labels", Takes::Subcommands},
    {TopCommand::Connector, "Kubernetes connectors and the Workloads they run", Takes::Subcommands},
    {TopCommand::ServiceAccount, "Service accounts", Takes::Subcommands},
    {TopCommand::Token, "API tokens", Takes::Subcommands},
    {TopCommand::EnrollmentToken, "Enrollment tokens", Takes::Subcommands},
    {TopCommand::TrustAnchor, "Trust anchors", Takes::Subcommands},
    {TopCommand::Zone, "Network zones", Takes::Subcommands},
    {TopCommand::Audit, "Audit chain and export", Takes::Subcommands},
    {TopCommand::Assistant, "Assistant settings", Takes::Subcommands},
    {TopCommand::Tenant, "The tenant", Takes::Subcommands},
    {TopCommand::Platform, "Platform administration (platform admins)", Takes::Subcommands},
}};

void add_login_args(CommandDef& cmd) {
  cmd.arg(ArgDef::option("server")
              .make_required()
              .with_help("Tenant (or platform) URL, e.g. " + std::string(kExampleTenantUrl)));
  cmd.arg(ArgDef::option("name").with_help("Context name (default: the server's host name)"));
  cmd.arg(ArgDef::option("ca_cert")
              .with_value_name("FILE")
              .path()
              .with_help("CA certificates (PEM) to trust for the server, kept with the context (a private CA)"));
}

void add_context_commands(CommandDef& cmd) {
  cmd.subcommand(CommandDef("list", "List contexts"));
  cmd.subcommand(CommandDef("use", "Make a context current").arg(ArgDef::positional("name")));
}

void add_commands_args(CommandDef& cmd) {
  cmd.arg(ArgDef::flag("json").with_help("Print the registry as JSON (for the browser assistant)"));
  cmd.arg(ArgDef::flag("assistant").with_help("Only the commands the assistant's shell offers"));
}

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
  return unrecognized_subcommand(*sub);
}

Result<std::any> read_commands(const Matches& m) {
  CommandsArgs args;
  WICK_ASSIGN(args.json, read_flag(m, "json"));
  WICK_ASSIGN(args.assistant, read_flag(m, "assistant"));
  return std::any(args);
}

Result<std::any> read_validate(const Matches& m) {
  ValidateArgs args;
  for (const std::string& p : m.get_many("paths")) args.paths.emplace_back(p);
  return std::any(std::move(args));
}

Result<std::any> read_command_record(TopCommand command, const Matches& m) {
  if (const CommandFamily* family = find_family(command)) return family->read(m);
  switch (command) {
    case TopCommand::Login:
      return read_login(m);
    case TopCommand::Context:
      return read_context(m);
    case TopCommand::Commands:
      return read_commands(m);
    case TopCommand::Validate:
      return read_validate(m);
    case TopCommand::Status:
    case TopCommand::Rebase:
    case TopCommand::Placements:
    case TopCommand::Releases:
      return std::any();
    default:
      break;
  }
  return std::any();
}

void add_builtin_args(TopCommand command, CommandDef& cmd) {
  switch (command) {
    case TopCommand::Login:
      add_login_args(cmd);
      break;
    case TopCommand::Context:
      add_context_commands(cmd);
      break;
    case TopCommand::Commands:
      add_commands_args(cmd);
      break;
    default:
      break;
  }
}

}  // namespace

CommandDef cli_command() {
  CommandDef root("wickctl", "Command-line client of the Glimmerwick management API");
  root.arg(ArgDef::option("output")
               .with_short('o')
               .one_of(possible_value_names<OutputFormat>())
               .with_default(default_value_text(DefaultText::Output))
               .make_global()
               .with_help("Output format: tables for people, or the API response unchanged"));
  root.arg(ArgDef::flag("no_wait")
               .make_global()
               .with_help("Print the operation id instead of waiting for long operations"));
  root.arg(ArgDef::option("context")
               .with_env("WICKCTL_CONTEXT")
               .make_global()
               .with_help("Context to use instead of the current one"));

  for (const TopCommandRow& row : kTopCommands) {
    CommandDef cmd{std::string(top_command_name(row.command))};
    if (row.takes == Takes::Subcommands) cmd.require_subcommand();
    if (const CommandFamily* family = find_family(row.command)) {
      family->augment(cmd);
    } else {
      add_builtin_args(row.command, cmd);
    }
    cmd.about = std::string(row.about);
    root.subcommand(std::move(cmd));
  }
  root.require_subcommand();
  root.version = std::string(kClientVersion);
  return root;
}

Result<Cli> cli_from_matches(const Matches& matches) {
  Matches m = matches;
  WICK_ASSIGN(Global global, read_global(m));
  const std::string* name = m.subcommand_name();
  if (!name) return missing_subcommand();
  for (std::size_t i = 0; i < kTopCommandNames.size(); ++i) {
    if (kTopCommandNames[i] != *name) continue;
    auto command = static_cast<TopCommand>(i);
    WICK_ASSIGN(std::any args, read_command_record(command, *m.subcommand_matches()));
    return Cli{std::move(global), Commands{command, std::move(args)}};
  }
  return unrecognized_subcommand(*name);
}

}  // namespace wick
