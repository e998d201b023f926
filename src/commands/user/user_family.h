// `user`: the tenant's members.
#pragma once

#include <any>
#include <span>
#include <string>
#include <variant>

#include "core/error.h"
#include "output/table.h"

namespace wick {

struct CommandDef;
class Matches;
struct CommandContext;

struct UserList {};
struct UserAdd {
  std::string username;
};
// `disable` and `enable`: the member as typed (subject, e-mail address,
// display name or id).
struct UserDisable {
  std::string user;
};
struct UserEnable {
  std::string user;
};
using UserCommand = std::variant<UserList, UserAdd, UserDisable, UserEnable>;

void augment_user_command(CommandDef& command);
// A UserCommand record.
Result<std::any> read_user_command(const Matches& matches);
Result<int> run_user_command(const CommandContext& ctx, const std::any& args);

// `user list`: ID KIND NAME SUBJECT EMAIL TEAMS DISABLED.
std::span<const Column> member_columns();

}  // namespace wick
