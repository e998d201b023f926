// `service-account`: accounts that API tokens can be issued to.
#pragma once

#include <any>
#include <optional>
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

struct ServiceAccountList {};
struct ServiceAccountCreate {
  std::string name;
  std::optional<std::string> description;
  std::optional<std::string> owner;
};
struct ServiceAccountDelete {
  // Matched against the accounts' names.
  std::string account;
};
using ServiceAccountCommand = std::variant<ServiceAccountList, ServiceAccountCreate, ServiceAccountDelete>;

void augment_service_account_command(CommandDef& command);
// A ServiceAccountCommand record.
Result<std::any> read_service_account_command(const Matches& matches);
Result<int> run_service_account_command(const CommandContext& ctx, const std::any& args);

// `service-account list`: ID NAME OWNER CREATED, the columns of its table.
std::span<const Column> service_account_columns();

}  // namespace wick
