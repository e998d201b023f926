// The command registry: every runnable command path with its effect,
// purpose, usage line and arguments, derived from the grammar itself (each
// command declares its effect with its grammar).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json_fwd.h"
#include "grammar/command_def.h"
#include "grammar/command_effect.h"
#include "grammar/help_text.h"
#include "output/table.h"

namespace wick {

struct ArgEntry {
  std::string name;
  std::optional<std::string> long_name;
  std::optional<char> short_name;
  bool positional = false;
  bool required = false;
  bool takes_value = false;
  bool multiple = false;
  std::vector<std::string> values;
  std::optional<std::string> default_value;
  std::string help;
};

struct CommandEntry {
  std::string name;
  CommandEffect effect;
  std::string about;
  std::string usage;
  std::vector<ArgEntry> args;
  bool assistant = false;
};

// The runnable commands below `view`, parents before children, each with
// its path: a command is runnable unless it requires a subcommand.
std::vector<std::pair<std::string, CommandView>> walk_command_tree(const std::string& prefix, const CommandView& view);
CommandEntry build_command_entry(const std::string& path, const CommandView& view);
ArgEntry build_arg_entry(const ArgDef& arg);

// Every entry of the grammar of cli_command(), in walk order.
std::vector<CommandEntry> collect_command_entries();
// Only the entries the assistant's shell offers.
std::vector<CommandEntry> assistant_command_entries();
// The registry document for the browser assistant.
Json commands_json(bool assistant);
// Path, effect name and description of each entry.
std::vector<TableRow> registry_rows(const std::vector<CommandEntry>& entries);

}  // namespace wick
