// The command-line grammar as data: a tree of command definitions with
// their options and positionals. The parser, the generated help and the
// command registry all read the same tree.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grammar/command_effect.h"

namespace wick {

enum class ArgAction {
  kSet,      // takes one value, given at most once
  kAppend,   // takes a value on every occurrence
  kSetTrue,  // a flag: true when given
};

enum class ValueType { kText, kPath, kEnum, kInteger };

// The accepted range of an integer argument. Values are decimal, with a
// sign only where `min` is negative.
struct IntegerRange {
  std::int64_t min;
  std::uint64_t max;

  static IntegerRange i64() {
    return {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()};
  }
  static IntegerRange u32() { return {0, std::numeric_limits<std::uint32_t>::max()}; }
};

// One option or positional argument.
struct ArgDef {
  // The name of the record field that receives the value (`ca_cert`).
  std::string id;
  // Without '-' characters; none for a positional.
  std::optional<std::string> long_name;
  std::optional<char> short_name;
  // Shown in help and usage (`OUTPUT`); the id in upper case by default.
  std::string value_name;
  std::string help;
  bool required = false;
  // Accepted on every command below the one that declares it.
  bool global = false;
  ArgAction action = ArgAction::kSet;
  ValueType type = ValueType::kText;
  // The names of a value enumeration, in declaration order.
  std::vector<std::string> possible_values;
  IntegerRange range = IntegerRange::i64();
  std::optional<std::string> default_value;
  // An environment variable that supplies the value when the option is not
  // given, read by each parse from the environment the parse is given.
  std::optional<std::string> env;
  bool hide_env_value = false;
  // Splits each given value at this character (`--by a,b`).
  std::optional<char> value_delimiter;
  // Ids of arguments that must be present with this one, or absent.
  std::vector<std::string> requires_args;
  std::vector<std::string> conflicts_with;
  // A required argument that any of these, when given, makes optional: the
  // members of a pair of which one must be given (`--user` or `--team`), or
  // an option that another one replaces (`--team` unless `--none`).
  std::vector<std::string> required_unless;
  // The value may begin with '-' (`--sort -name`).
  bool allow_hyphen_values = false;
  // An option that takes every following word as one more value, up to the
  // next option or "--" (`--as sre ops`). A value attached with '=' stands
  // alone.
  bool values_to_next_option = false;

  // An option `--id-with-dashes <ID>` taking one text value.
  static ArgDef option(std::string id);
  // A flag `--id-with-dashes`.
  static ArgDef flag(std::string id);
  // A positional argument `<ID>`, required unless made optional.
  static ArgDef positional(std::string id);

  bool is_positional() const { return !long_name && !short_name; }
  bool takes_value() const { return action != ArgAction::kSetTrue; }

  ArgDef& with_short(char c) {
    short_name = c;
    return *this;
  }
  ArgDef& with_long(std::string name) {
    long_name = std::move(name);
    return *this;
  }
  ArgDef& with_value_name(std::string name) {
    value_name = std::move(name);
    return *this;
  }
  ArgDef& with_help(std::string text) {
    help = std::move(text);
    return *this;
  }
  ArgDef& make_required(bool value = true) {
    required = value;
    return *this;
  }
  ArgDef& make_global() {
    global = true;
    return *this;
  }
  ArgDef& repeated() {
    action = ArgAction::kAppend;
    return *this;
  }
  ArgDef& path() {
    type = ValueType::kPath;
    return *this;
  }
  ArgDef& one_of(std::vector<std::string> names) {
    type = ValueType::kEnum;
    possible_values = std::move(names);
    return *this;
  }
  ArgDef& integer(IntegerRange r) {
    type = ValueType::kInteger;
    range = r;
    return *this;
  }
  ArgDef& with_default(std::string text) {
    default_value = std::move(text);
    return *this;
  }
  // The variable that supplies the value; help shows its value unless
  // `hide_value`.
  ArgDef& with_env(std::string name, bool hide_value = false) {
    env = std::move(name);
    hide_env_value = hide_value;
    return *this;
  }
  ArgDef& split_at(char delimiter) {
    value_delimiter = delimiter;
    return *this;
  }
  ArgDef& requires_arg(std::string id) {
    requires_args.push_back(std::move(id));
    return *this;
  }
  ArgDef& conflicts_with_arg(std::string id) {
    conflicts_with.push_back(std::move(id));
    return *this;
  }
  ArgDef& make_required_unless(std::string id) {
    required = true;
    required_unless.push_back(std::move(id));
    return *this;
  }
  ArgDef& allow_leading_hyphen() {
    allow_hyphen_values = true;
    return *this;
  }
  // Repeated, and each use takes the words up to the next option.
  ArgDef& values_up_to_next_option() {
    action = ArgAction::kAppend;
    values_to_next_option = true;
    return *this;
  }
};

// Arguments that exclude each other: at most one of them may be given.
// Whether one must be given is left to the command.
struct ArgGroup {
  std::string id;
  std::vector<std::string> args;
};

struct CommandDef {
  std::string name;
  // The one-line description.
  std::string about;
  // The root only: what `--version` prints after the program name.
  std::string version;
  // Set together on the root and on every command with subcommands.
  bool subcommand_required = false;
  bool help_when_no_arguments = false;
  // A command whose subcommand is optional and takes its own arguments
  // instead: once any argument of this command is given, no subcommand may
  // follow (`agents --kind x summary` is refused).
  bool args_conflict_with_subcommands = false;
  // What the command does when run; declared by every command that runs
  // (one that must be given a subcommand does not).
  std::optional<CommandEffect> effect;
  std::vector<ArgDef> args;
  std::vector<ArgGroup> groups;
  std::vector<CommandDef> subcommands;
  // Set on a stand-in that holds only the name and the description, which
  // is all its parent's help shows: builds the whole definition of the
  // command of that name once a command line reaches it, so that parsing
  // one command does not build every other.
  CommandDef (*build)(std::string_view name) = nullptr;

  explicit CommandDef(std::string name, std::string about = {}) : name(std::move(name)), about(std::move(about)) {}

  CommandDef& arg(ArgDef a) {
    args.push_back(std::move(a));
    return *this;
  }
  CommandDef& group(ArgGroup g) {
    groups.push_back(std::move(g));
    return *this;
  }
  CommandDef& subcommand(CommandDef c) {
    subcommands.push_back(std::move(c));
    return *this;
  }
  CommandDef& with_effect(CommandEffect e) {
    effect = e;
    return *this;
  }
  // Sets the two settings of a command that must be given a subcommand.
  CommandDef& require_subcommand() {
    subcommand_required = true;
    help_when_no_arguments = true;
    return *this;
  }

  CommandDef& conflict_args_with_subcommands() {
    args_conflict_with_subcommands = true;
    return *this;
  }

  const CommandDef* find_subcommand(std::string_view name) const;
  const ArgDef* find_arg(std::string_view id) const;
};

}  // namespace wick
