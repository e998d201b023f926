/*
 * Declares, reads and runs the service account subcommands. read_service_account_command turns the
 * chosen subcommand into a ServiceAccountCommand inside std::any, and run_service_account_command
 * unpacks it and lets overload resolution pick the matching run_one. The argument names must agree
 * between the declarations and the reader.
 */
#include "commands/service_account/service_account_family.h"

#include <span>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

constexpr std::string_view kAccounts = "/api/v1/service-accounts";

Result<int> run_one(const CommandContext& ctx, const ServiceAccountList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kAccounts, service_account_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ServiceAccountCreate& c) {
  // The options left out are sent as null, so the body has all three keys in every request.
  Json body = {{"description", string_or_null(c.description)}, {"name", c.name}, {"owner", string_or_null(c.owner)}};
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, kAccounts, body), ConfirmedWrite{}));
  // The name is the one typed; the id is known only from the reply.
  return print_done(ctx, reply.body(),
                    "created service account " + c.name + " (" + field_text(reply.members(), "id") + ")");
}

Result<int> run_one(const CommandContext& ctx, const ServiceAccountDelete& c) {
  // The delete path needs an id, while the user gives a name, so the list is searched first. If
  // the lookup fails, the macro returns and no delete is sent.
  WICK_ASSIGN(std::string id, find_in_list(ctx, kAccounts, "name", c.account, Matching::kOnlyOne, "service accounts"));
  WICK_TRY(ApiClient(ctx.client)
               .call(ApiRequest(HttpMethod::Delete, std::string(kAccounts) + "/" + encode_path_segment(id)),
                     ConfirmedWrite{}));
  // The reply to the delete is dropped, so null is passed as the body and the line repeats the
  // account as typed.
  return print_done(ctx, nullptr, "deleted service account " + c.account);
}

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
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(ServiceAccountCommand(ServiceAccountList{}));
  if (sub.name == "create") {
    WICK_ASSIGN(std::string name, required_value(m, "name"));
    return std::any(
        ServiceAccountCommand(ServiceAccountCreate{std::move(name), m.get_one("description"), m.get_one("owner")}));
  }
  if (sub.name == "delete") {
    WICK_ASSIGN(std::string account, required_value(m, "account"));
    return std::any(ServiceAccountCommand(ServiceAccountDelete{std::move(account)}));
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_service_account_command(const CommandContext& ctx, const std::any& args) {
  // The any has to hold the variant, not a bare record, or any_cast throws. Each alternative needs
  // a run_one overload for this to compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const ServiceAccountCommand&>(args));
}

std::span<const Column> service_account_columns() {
  // Static, because the span returned refers to this array after the function ends.
  static constexpr Column kColumns[] = {{"ID", "id"}, {"NAME", "name"}, {"OWNER", "owner"}, {"CREATED", "created_at"}};
  return kColumns;
}

}  // namespace wick
