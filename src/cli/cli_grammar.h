// The root of the command grammar: the program, its global options, the 46
// top-level commands, and the reading of a parse into the Cli record.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/value_enums.h"
#include "commands/dispatch.h"
#include "core/error.h"

namespace wick {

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

struct Cli {
  Global global;
  Commands command;
};

// The complete grammar, built fresh on every call; reads WICKCTL_CONTEXT.
CommandDef cli_command();

// The Cli of a parse. Its failures are ParseErrors; they only happen when a
// grammar and its reader disagree, or from a family's reader.
Result<Cli> cli_from_matches(const Matches& matches);

}  // namespace wick
