#include "commands/service_account/service_account_family.h"

#include <optional>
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

constexpr std::string_view kAccounts = "/api/v1/service-accounts";

struct ServiceAccountCommand {
  enum class Kind { List, Create, Delete };
  Kind kind = Kind::List;
  // NAME of `create`, ACCOUNT of `delete`.
  std::string text;
  std::optional<std::string> description;
  std::optional<std::string> owner;
};

}  // namespace

void augment_service_account_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Service accounts").with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("create", "Create a service account")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("name"))
                         .arg(ArgDef::option("description"))
                         .arg(ArgDef::option("owner")));
  command.subcommand(CommandDef("delete", "Delete a service account")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("account")));
}

Result<std::any> read_service_account_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  ServiceAccountCommand c;
  if (sub.name == "list") return std::any(c);
  if (sub.name == "create") {
    c.kind = ServiceAccountCommand::Kind::Create;
    WICK_ASSIGN(c.text, required_value(*sub.matches, "name"));
    c.description = sub.matches->get_one("description");
    c.owner = sub.matches->get_one("owner");
    return std::any(c);
  }
  if (sub.name == "delete") {
    c.kind = ServiceAccountCommand::Kind::Delete;
    WICK_ASSIGN(c.text, required_value(*sub.matches, "account"));
    return std::any(c);
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_service_account_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const ServiceAccountCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case ServiceAccountCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.get_json(kAccounts));
      WICK_TRY(render_service_accounts(ctx, reply));
      return 0;
    }
    case ServiceAccountCommand::Kind::Create: {
      Json body = {{"description", string_or_null(c.description)}, {"name", c.text}, {"owner", string_or_null(c.owner)}};
      WICK_ASSIGN(Json reply, api.post_json(kAccounts, body));
      return print_done(ctx, reply, "created service account " + c.text + " (" + field_text(reply, "id") + ")");
    }
    case ServiceAccountCommand::Kind::Delete: {
      WICK_ASSIGN(std::string id,
                  find_in_list(ctx, kAccounts, "name", c.text, Matching::kOnlyOne, "service accounts"));
      WICK_TRY(api.delete_json(std::string(kAccounts) + "/" + encode_path_segment(id)));
      return print_done(ctx, nullptr, "deleted service account " + c.text);
    }
  }
  return 0;
}

}  // namespace wick
