#include "commands/user/user_family.h"

#include <string>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/chosen_subcommand.h"
#include "commands/render_admin.h"
#include "commands/resolvers.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

struct UserCommand {
  enum class Kind { List, Add, Disable, Enable };
  Kind kind = Kind::List;
  // USERNAME of `add`, USER of `disable` and `enable`.
  std::string text;
};

Result<int> set_member_disabled(const CommandContext& ctx, const std::string& user, bool disabled) {
  WICK_ASSIGN(std::string id, resolve_member(ctx, user));
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.patch_json("/api/v1/users/" + encode_path_segment(id), Json{{"disabled", disabled}}));
  return print_done(ctx, reply, (disabled ? "disabled " : "enabled ") + user);
}

}  // namespace

void augment_user_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Tenant members").with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("add", "Add a local user as a member")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("username").with_value_name("USERNAME")));
  command.subcommand(CommandDef("disable", "Disable a member")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("user")));
  command.subcommand(
      CommandDef("enable", "Enable a member").with_effect(CommandEffect::RemoteWrite).arg(ArgDef::positional("user")));
}

Result<std::any> read_user_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  UserCommand command;
  if (sub.name == "list") return std::any(command);
  if (sub.name == "add") {
    command.kind = UserCommand::Kind::Add;
    WICK_ASSIGN(command.text, required_value(*sub.matches, "username"));
    return std::any(command);
  }
  if (sub.name == "disable" || sub.name == "enable") {
    command.kind = sub.name == "disable" ? UserCommand::Kind::Disable : UserCommand::Kind::Enable;
    WICK_ASSIGN(command.text, required_value(*sub.matches, "user"));
    return std::any(command);
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_user_command(const CommandContext& ctx, const std::any& args) {
  const auto& command = std::any_cast<const UserCommand&>(args);
  ApiClient api(ctx.client);
  switch (command.kind) {
    case UserCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.list_all("/api/v1/users"));
      WICK_TRY(render_members(ctx, reply));
      return 0;
    }
    case UserCommand::Kind::Add: {
      WICK_ASSIGN(Json reply, api.post_json("/api/v1/users", Json{{"username", command.text}}));
      return print_done(ctx, reply, "added " + command.text + " (" + field_text(reply, "id") + ")");
    }
    case UserCommand::Kind::Disable:
      return set_member_disabled(ctx, command.text, true);
    case UserCommand::Kind::Enable:
      return set_member_disabled(ctx, command.text, false);
  }
  return 0;
}

}  // namespace wick
