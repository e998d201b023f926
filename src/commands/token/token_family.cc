#include "commands/token/token_family.h"

#include <optional>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/chosen_subcommand.h"
#include "commands/one_time_secret.h"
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

struct TokenCommand {
  enum class Kind { List, Create, Revoke };
  Kind kind = Kind::List;
  // NAME of `create`, ID of `revoke`.
  std::string text;
  std::optional<std::string> service_account;
  std::vector<std::string> roles;
  std::optional<std::string> expires;
};

Result<int> create_token(const CommandContext& ctx, const TokenCommand& c) {
  Json account = nullptr;
  if (c.service_account) {
    WICK_ASSIGN(std::string id, find_in_list(ctx, "/api/v1/service-accounts", "name", *c.service_account));
    account = id;
  }
  Json body = {{"name", c.text}, {"service_account_id", account}, {"expires_at", string_or_null(c.expires)}};
  if (!c.roles.empty()) body["roles"] = c.roles;
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json("/api/v1/tokens", body));
  if (ctx.json) {
    WICK_TRY(print_json(ctx, reply));
    return 0;
  }
  WICK_TRY(print_one_time_secret(
      ctx, reply, "token " + field_text(reply, "name") + " (" + field_text(reply, "id") + "): shown once, store it now"));
  return 0;
}

}  // namespace

void augment_token_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "API tokens").with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("create", "Create a token; prints it once")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("name"))
                         .arg(ArgDef::option("service_account").with_help("Owner service account (default: yourself)"))
                         .arg(ArgDef::option("roles").with_long("role").with_value_name("ROLES").repeated())
                         .arg(ArgDef::option("expires").with_help("Expiry (RFC 3339)")));
  command.subcommand(
      CommandDef("revoke", "Revoke a token").with_effect(CommandEffect::RemoteWrite).arg(ArgDef::positional("id")));
}

Result<std::any> read_token_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  TokenCommand c;
  if (sub.name == "list") return std::any(c);
  if (sub.name == "create") {
    c.kind = TokenCommand::Kind::Create;
    WICK_ASSIGN(c.text, required_value(*sub.matches, "name"));
    c.service_account = sub.matches->get_one("service_account");
    c.roles = sub.matches->get_many("roles");
    c.expires = sub.matches->get_one("expires");
    return std::any(c);
  }
  if (sub.name == "revoke") {
    c.kind = TokenCommand::Kind::Revoke;
    WICK_ASSIGN(c.text, required_value(*sub.matches, "id"));
    return std::any(c);
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_token_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const TokenCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case TokenCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.get_json("/api/v1/tokens"));
      WICK_TRY(render_tokens(ctx, reply));
      return 0;
    }
    case TokenCommand::Kind::Create:
      return create_token(ctx, c);
    case TokenCommand::Kind::Revoke:
      WICK_TRY(api.delete_json("/api/v1/tokens/" + encode_path_segment(c.text)));
      return print_done(ctx, nullptr, "revoked token " + c.text);
  }
  return 0;
}

}  // namespace wick
