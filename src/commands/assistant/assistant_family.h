// `assistant`: the model providers of the server's assistant.
#pragma once

#include <any>
#include <span>
#include <string>
#include <variant>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct AssistantProvidersGet {};
struct AssistantProvidersSet {
  // A JSON file: the list, or an object holding it as `items`.
  std::string file;
};
using AssistantCommand = std::variant<AssistantProvidersGet, AssistantProvidersSet>;

void augment_assistant_command(CommandDef& command);
// An AssistantCommand record.
Result<std::any> read_assistant_command(const Matches& matches);
Result<int> run_assistant_command(const CommandContext& ctx, const std::any& args);

// `assistant providers get`: the columns of the table of the model
// providers.
std::span<const Column> provider_columns();

}  // namespace wick
