// A row of the table of top-level commands: a command's name, its one-line
// description, what it takes, its grammar operation, its reader and its run
// function. The table itself stands where the program starts (cli), so that
// the machinery every command uses never reaches a command.
#pragma once

#include <any>
#include <string_view>

#include "core/error.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

// What a top-level command takes after its name. One that takes
// subcommands must be given one, and shows its help when given nothing.
enum class Takes { Nothing, Options, Subcommands };

struct CommandFamily {
  std::string_view name;
  std::string_view about;
  Takes takes;
  // Adds the command's options and subcommands to its bare definition,
  // with the effect of each path that runs.
  void (*augment)(CommandDef& command);
  // Builds the command's record from its part of a parse.
  Result<std::any> (*read)(const Matches& matches);
  // Runs the command on that record; gives the exit status. None for the
  // commands that run before a client is prepared (`login`, `context`).
  Result<int> (*run)(const CommandContext& ctx, const std::any& args);
};

// The command's definition under the root: its name, its description, and
// what its augment adds; one that takes subcommands must be given one.
CommandDef top_command_def(const CommandFamily& family);

// The stand-in of the command under the root: its name, its description and
// whether it takes subcommands; `build` makes the whole definition.
CommandDef top_command_stub(const CommandFamily& family, CommandDef (*build)(std::string_view name));

}  // namespace wick
