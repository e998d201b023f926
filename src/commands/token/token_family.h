// `token`: API tokens; a new token is shown once.
#pragma once

#include <any>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct TokenList {};
struct TokenCreate {
  std::string name;
  std::optional<std::string> service_account;
  std::vector<std::string> roles;
  std::optional<std::string> expires;
};
struct TokenRevoke {
  std::string id;
};
using TokenCommand = std::variant<TokenList, TokenCreate, TokenRevoke>;

void augment_token_command(CommandDef& command);
// A TokenCommand record.
Result<std::any> read_token_command(const Matches& matches);
Result<int> run_token_command(const CommandContext& ctx, const std::any& command);

// `token list`: the columns of its table.
std::span<const Column> token_columns();

}  // namespace wick
