// The root of the command grammar: the program, its global options, the
// top-level commands (wickctl's own, then the families), and the reading of
// a parse into the Cli record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/framework/dispatch.h"
#include "core/error.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/value_enums.h"

namespace wick {

struct CommandFamily;
struct Environment;
struct ProcessIo;

// The example tenant in the help of `login --server`.
inline constexpr std::string_view kExampleTenantUrl = "https://acme.glimmerwick.example";

struct Global {
  OutputFormat output = OutputFormat::Table;
  bool no_wait = false;
  std::optional<std::string> context;
};

struct LoginArgs {
  std::string server;
  std::optional<std::string> name;
  std::optional<std::filesystem::path> ca_cert;
};

struct ContextCommand {
  enum class Kind { List, Use };
  Kind kind = Kind::List;
  // The context of `use`.
  std::string name;
};

struct CommandsArgs {
  bool json = false;
  bool assistant = false;
};

struct Cli {
  Global global;
  ParsedCommand command;
};

// Every top-level command in grammar order: `login`, `context` and
// `commands`, which need the configuration or the grammar, then the
// families.
std::vector<const CommandFamily*> top_commands();

// Whether the top-level command `name` is one of wickctl's own (`login`,
// `context`, `commands`) rather than a family's.
bool is_own_command(std::string_view name);

// How a command that needs no client runs: on the configuration alone.
using RunWithoutClient = Status (*)(const Cli& cli, ProcessIo& io, const Environment& env);

// The run of `login` and `context`, which the main body calls before it
// prepares any client; nullptr for every other command.
RunWithoutClient run_without_client(const ParsedCommand& command);

// The complete grammar, built fresh on every call; reads WICKCTL_CONTEXT.
CommandDef cli_command();

// The same grammar with each top-level command a stand-in that the parser
// builds when the command line reaches it: what one run parses with, as
// building every command's definition costs more than the run of a short
// command.
CommandDef cli_command_on_demand();

// The Cli of a parse. Its failures are ParseErrors; they only happen when a
// grammar and its reader disagree, or from a family's reader.
Result<Cli> cli_from_matches(const Matches& matches);

}  // namespace wick
