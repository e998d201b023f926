// Help, usage and argument texts generated from the grammar.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/env_lookup.h"
#include "grammar/command_def.h"

namespace wick {

// One command as the parser sees it: its definition, the name shown in
// usage ("wickctl context use") and the global options of the commands
// above it, which it accepts too.
struct CommandView {
  const CommandDef* cmd = nullptr;
  std::string bin_name;
  std::vector<const ArgDef*> inherited;
  bool is_root = false;

  // The view of a direct subcommand.
  CommandView child(const CommandDef& sub) const;
  // Every argument it accepts besides help and version: its own, then the
  // inherited globals.
  std::vector<const ArgDef*> all_args() const;
  // It has subcommands, or must be given one; it then has `help` too.
  bool has_subcommands() const;
};

// An argument as errors name it: "--output <OUTPUT>", "--no-wait", "<NAME>",
// "[PATHS]...".
std::string arg_display(const ArgDef& arg);

// The usage line without "Usage: ".
std::string usage_line(const CommandView& view);

// One row of the Arguments or Options of a help text: the argument as the
// help names it ("-o, --output <OUTPUT>", "--no-wait", "[PATHS]...",
// "<KEY=VALUE>...") and its text.
struct HelpRow {
  std::string term;
  std::string text;
  // The argument; none for the parser's own help and version options.
  const ArgDef* arg = nullptr;
};

// The rows help_text lists under Arguments and Options, in its order: the
// positionals, then the options (the inherited globals among them), then
// help and, on the root, version; with the values their variables have in
// `env`.
std::vector<HelpRow> help_rows(const CommandView& view, const EnvLookup& env);

// The full help text of the command, with the values its arguments'
// variables have in `env`.
std::string help_text(const CommandView& view, const EnvLookup& env);

inline constexpr std::string_view kHelpCommandAbout = "Print this message or the help of the given subcommand(s)";

}  // namespace wick
