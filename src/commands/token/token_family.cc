/*
 * Declares the `token` subcommands, reads a matched line into a TokenCommand and runs it against
 * the API. The reader hands the variant over inside a std::any, and the runner unpacks it and
 * picks the run_one overload for the alternative it holds. The grammar and the reader meet only in
 * plain strings, the subcommand and argument names, so a name changed in one must change in the
 * other. Creating a token is the delicate path: once the server has replied, a failure has to tell
 * the user how to revoke what now exists.
 */
#include "commands/token/token_family.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "commands/token/shared/one_time_secret.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

Result<int> run_one(const CommandContext& ctx, const TokenList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, "/api/v1/tokens", token_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TokenCreate& c) {
  // A token nobody can see is a token nobody can use or revoke: nothing is
  // asked of the server when standard output cannot take it.
  WICK_TRY(ctx.stdout.check_writable());
  // Stays null without --service-account, and the body then carries an explicit null rather than
  // leaving the member out.
  Json account = nullptr;
  if (c.service_account) {
    // The API wants an id, so the name is looked up first; a name that is not found returns here,
    // before a token is created.
    WICK_ASSIGN(std::string id, find_in_list(ctx, "/api/v1/service-accounts", "name", *c.service_account));
    account = id;
  }
  Json body = {{"name", c.name}, {"service_account_id", account}, {"expires_at", string_or_null(c.expires)}};
  // Unlike the two nullable members above, `roles` is left out when none were given.
  if (!c.roles.empty()) body["roles"] = c.roles;
  ApiClient api(ctx.client);
  // The reply is read for the token it holds (check_one_time_secret).
  WICK_ASSIGN(Json reply, api.call(json_request(HttpMethod::Post, "/api/v1/tokens", body), ValueRead{}));
  // From here on the token exists on the server, so a plain error return would leave it live and
  // unknown to the user. The check comes before the choice of output mode, so JSON output is held
  // back too.
  if (Status usable = check_one_time_secret(reply); !usable) {
    return secret_not_shown(usable.error(), "token", "token", c.name, reply);
  }
  // The note is one line on standard error: a line feed in the server's
  // name or id is shown escaped, not as a line of its own.
  Status shown = ctx.json ? print_json(ctx, reply)
                          : print_one_time_secret(ctx, reply,
                                                  "token " + terminal_text(shown_text(field_text(reply, "name"))) +
                                                      " (" + terminal_text(shown_text(field_text(reply, "id"))) +
                                                      "): shown once, store it now");
  if (!shown) return secret_not_shown(shown.error(), "token", "token", c.name, reply);
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TokenRevoke& c) {
  // The id is encoded as a single path segment: `a b/c` becomes `a%20b%2Fc`, so its slash cannot
  // address another resource.
  WICK_TRY(ApiClient(ctx.client)
               .call(ApiRequest(HttpMethod::Delete, "/api/v1/tokens/" + encode_path_segment(c.id)), ConfirmedWrite{}));
  return print_done(ctx, nullptr, "revoked token " + c.id);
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
  if (sub.name == "list") return std::any(TokenCommand(TokenList{}));
  if (sub.name == "create") {
    TokenCreate c;
    WICK_ASSIGN(c.name, required_value(*sub.matches, "name"));
    c.service_account = sub.matches->get_one("service_account");
    // Each value is kept whole and duplicates stay: `--role a,b` given twice yields two entries,
    // both `a,b`.
    c.roles = sub.matches->get_many("roles");
    c.expires = sub.matches->get_one("expires");
    return std::any(TokenCommand(std::move(c)));
  }
  if (sub.name == "revoke") {
    WICK_ASSIGN(std::string id, required_value(*sub.matches, "id"));
    return std::any(TokenCommand(TokenRevoke{std::move(id)}));
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_token_command(const CommandContext& ctx, const std::any& command) {
  // The cast names TokenCommand, so the reader must wrap each record in the variant; a std::any
  // holding a bare TokenList would throw std::bad_any_cast.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const TokenCommand&>(command));
}

std::span<const Column> token_columns() {
  // Static storage keeps the returned span valid after the call.
  static constexpr Column kColumns[] = {
      {"ID", "id"},       {"NAME", "name"},          {"PREFIX", "prefix"},          {"OWNER", "owner"},
      {"ROLES", "roles"}, {"EXPIRES", "expires_at"}, {"LAST USED", "last_used_at"}, {"REVOKED", "revoked"}};
  return kColumns;
}

}  // namespace wick
