/*
 * Parses and runs the commands on a tenant's members. Parsing yields a `UserCommand` variant in a
 * `std::any`, and running it visits the variant to pick a `run_one` overload. Listing fetches and
 * prints a table, adding posts a username, and disabling and enabling share one helper that first
 * resolves the member and then patches a flag.
 */
#include "commands/user/user_family.h"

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
#include "output/table.h"

namespace wick {
namespace {

// The member is resolved before anything is written, so a text that matches several members ends
// the command with no change sent. The id goes into the path, while the message repeats what was
// typed: "ALICE" may patch "u-1" and still print "disabled ALICE".
Result<int> set_member_disabled(const CommandContext& ctx, const std::string& user, bool disabled) {
  WICK_ASSIGN(std::string id, resolve_member(ctx, user));
  // The id is encoded because it may hold characters with a meaning in a URL; a UUID typed in
  // braces is sent with %7B and %7D around it.
  WICK_ASSIGN(WriteReply reply, ApiClient(ctx.client)
                                    .call(json_request(HttpMethod::Patch, "/api/v1/users/" + encode_path_segment(id),
                                                       Json{{"disabled", disabled}}),
                                          ConfirmedWrite{}));
  return print_done(ctx, reply.body(), (disabled ? "disabled " : "enabled ") + user);
}

Result<int> run_one(const CommandContext& ctx, const UserList&) {
  WICK_TRY(fetch_and_print_listing(ctx, "/api/v1/users", member_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const UserAdd& c) {
  WICK_ASSIGN(
      WriteReply reply,
      ApiClient(ctx.client)
          .call(json_request(HttpMethod::Post, "/api/v1/users", Json{{"username", c.username}}), ConfirmedWrite{}));
  // The new id is known only from the reply. If the reply has none, the text reads "added bob (-)"
  // and the command still succeeds.
  return print_done(ctx, reply.body(), "added " + c.username + " (" + field_text(reply.members(), "id") + ")");
}

Result<int> run_one(const CommandContext& ctx, const UserDisable& c) { return set_member_disabled(ctx, c.user, true); }
Result<int> run_one(const CommandContext& ctx, const UserEnable& c) { return set_member_disabled(ctx, c.user, false); }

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

// Each branch wraps its record in `UserCommand` before storing it, since `run_user_command` casts
// to exactly that type. A missing argument returns an error here, before any request.
Result<std::any> read_user_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(UserCommand(UserList{}));
  if (sub.name == "add") {
    WICK_ASSIGN(std::string username, required_value(m, "username"));
    return std::any(UserCommand(UserAdd{std::move(username)}));
  }
  if (sub.name == "disable") {
    WICK_ASSIGN(std::string user, required_value(m, "user"));
    return std::any(UserCommand(UserDisable{std::move(user)}));
  }
  if (sub.name == "enable") {
    WICK_ASSIGN(std::string user, required_value(m, "user"));
    return std::any(UserCommand(UserEnable{std::move(user)}));
  }
  return unrecognized_subcommand(sub.name);
}

Result<int> run_user_command(const CommandContext& ctx, const std::any& args) {
  // The visitor is instantiated for each alternative, so a new command type in the variant does
  // not compile until it has a `run_one` overload.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const UserCommand&>(args));
}

std::span<const Column> member_columns() {
  // Must stay static: the returned span only points at this array, and a local one would be gone
  // once the function returns.
  static constexpr Column kColumns[] = {
      {"ID", "id"},       {"KIND", "kind"},   {"NAME", "display_name"}, {"SUBJECT", "subject"},
      {"EMAIL", "email"}, {"TEAMS", "teams"}, {"DISABLED", "disabled"}};
  return kColumns;
}

}  // namespace wick
