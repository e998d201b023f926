/*
 * Carries the `team` command from its grammar to its requests. The grammar is declared first; the
 * reader then turns the parsed matches into one TeamCommand record, and the runner visits that
 * record to pick the run_one overload for its type. Overloads that act on an existing team resolve
 * its name to an id before they build a path, while list and create need no lookup. Reads are
 * rendered, and writes end in a one-line confirmation or, in JSON mode, a JSON value.
 */
#include "commands/team/team_family.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "commands/team/team_render.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/print.h"

namespace wick {
namespace {

// The id is encoded as one path segment, so a slash in it cannot add a level to the path.
std::string team_path(const std::string& id) { return "/api/v1/teams/" + encode_path_segment(id); }

// The team first: an unknown team costs no member lookup.
Result<std::string> membership_path(const CommandContext& ctx, const std::string& team, const std::string& user) {
  WICK_ASSIGN(std::string team_id, resolve_team(ctx, team));
  WICK_ASSIGN(std::string member_id, resolve_member(ctx, user));
  return team_path(team_id) + "/members/" + encode_path_segment(member_id);
}

Result<int> run_one(const CommandContext& ctx, const TeamList&) {
  WICK_TRY(fetch_and_print_listing(ctx, "/api/v1/teams", team_columns()));
  return 0;
}

// The lookup serves only to find the id; the fields and members shown come from the second reply.
Result<int> run_one(const CommandContext& ctx, const TeamShow& c) {
  WICK_ASSIGN(std::string id, resolve_team(ctx, c.team));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(team_path(id)), ObjectRead{}));
  WICK_TRY(render_team(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const TeamCreate& c) {
  // All three members are sent every time: `create ops` alone gives display_name "ops" and
  // external_id null. An external id given as "" stays "" here, unlike in update.
  const Json body{{"slug", c.slug},
                  {"display_name", c.display_name.value_or(c.slug)},
                  {"external_id", string_or_null(c.external_id)}};
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, "/api/v1/teams", body), ConfirmedWrite{}));
  return print_done(ctx, reply.body(), "created team " + c.slug);
}

Result<int> run_one(const CommandContext& ctx, const TeamUpdate& c) {
  // Only options given on the command line become members. With none given the body is {} and the
  // request is still sent.
  Json body = Json::object();
  if (c.display_name) body["display_name"] = *c.display_name;
  // Three outcomes: an absent id is left out, "" becomes null, and other text is sent as it is.
  // display_name has no such rule, so its "" goes out as an empty string.
  if (c.external_id) body["external_id"] = c.external_id->empty() ? Json(nullptr) : Json(*c.external_id);
  WICK_ASSIGN(std::string id, resolve_team(ctx, c.team));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Patch, team_path(id), body), ConfirmedWrite{}));
  return print_done(ctx, reply.body(), "updated team " + c.team);
}

Result<int> run_one(const CommandContext& ctx, const TeamDelete& c) {
  // kOnlyOne refuses a slug that several teams share, since picking one of them could delete the
  // wrong team. The error asks for the id, and no DELETE is sent.
  WICK_ASSIGN(std::string id, resolve_team(ctx, c.team, Matching::kOnlyOne));
  WICK_TRY(ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(team_path(id))), ConfirmedWrite{}));
  // The reply is not used: with null in its place JSON mode prints {"ok": true}, whatever the
  // server sent.
  return print_done(ctx, nullptr, "deleted team " + c.team);
}

Result<int> run_one(const CommandContext& ctx, const TeamMemberAdd& c) {
  WICK_ASSIGN(std::string path, membership_path(ctx, c.team, c.user));
  // The path alone names the team and the member, so the body is just an empty object.
  WICK_TRY(
      ApiClient(ctx.client).call(with_json_body(ApiRequest(HttpMethod::Put, path), Json::object()), ConfirmedWrite{}));
  return print_done(ctx, nullptr, "added " + c.user + " to " + c.team);
}

Result<int> run_one(const CommandContext& ctx, const TeamMemberRemove& c) {
  WICK_ASSIGN(std::string path, membership_path(ctx, c.team, c.user));
  WICK_TRY(ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(path)), ConfirmedWrite{}));
  return print_done(ctx, nullptr, "removed " + c.user + " from " + c.team);
}

Result<TeamCommand> read_member_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  // Checked before the arguments are read, so the final return can take remove as the one name
  // left.
  if (sub.name != "add" && sub.name != "remove") return unrecognized_subcommand(sub.name);
  WICK_ASSIGN(std::string team, required_value(m, "team"));
  WICK_ASSIGN(std::string user, required_value(m, "user"));
  if (sub.name == "add") return TeamCommand(TeamMemberAdd{std::move(team), std::move(user)});
  return TeamCommand(TeamMemberRemove{std::move(team), std::move(user)});
}

// Both member commands take the same two positionals in this order, and read_member_command
// fetches them under these names.
CommandDef member_pair(const char* name, const char* about) {
  return CommandDef(name, about).arg(ArgDef::positional("team")).arg(ArgDef::positional("user"));
}

}  // namespace

void augment_team_command(CommandDef& command) {
  // The lambdas make a fresh ArgDef on each call, as create and update both take these options.
  auto display_name = [] { return ArgDef::option("display_name"); };
  auto external_id = [] { return ArgDef::option("external_id"); };
  command.subcommand(CommandDef("list", "Teams").with_effect(CommandEffect::RemoteRead));
  command.subcommand(CommandDef("show", "A team with its members")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::positional("team")));
  command.subcommand(CommandDef("create", "Create a team")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("slug"))
                         .arg(display_name())
                         .arg(external_id()));
  command.subcommand(CommandDef("update", "Update a team")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("team"))
                         .arg(display_name())
                         .arg(external_id()));
  command.subcommand(
      CommandDef("delete", "Delete a team").with_effect(CommandEffect::RemoteWrite).arg(ArgDef::positional("team")));
  CommandDef member("member", "Team members");
  // member has no action of its own, so a subcommand must follow it.
  member.require_subcommand();
  member.subcommand(member_pair("add", "Add a member").with_effect(CommandEffect::RemoteWrite));
  member.subcommand(member_pair("remove", "Remove a member").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(std::move(member));
}

// Each record is wrapped in TeamCommand before it goes into the any, because run_team_command
// casts to the variant; a bare TeamShow would make that cast throw.
Result<std::any> read_team_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(TeamCommand(TeamList{}));
  if (sub.name == "member") {
    WICK_ASSIGN(TeamCommand c, read_member_command(m));
    return std::any(std::move(c));
  }
  if (sub.name == "create") {
    WICK_ASSIGN(std::string slug, required_value(m, "slug"));
    return std::any(TeamCommand(TeamCreate{std::move(slug), m.get_one("display_name"), m.get_one("external_id")}));
  }
  // The three names left share the required team argument, so unknown names are turned away before
  // it is read. The last return is then update.
  if (sub.name != "show" && sub.name != "update" && sub.name != "delete") return unrecognized_subcommand(sub.name);
  WICK_ASSIGN(std::string team, required_value(m, "team"));
  if (sub.name == "show") return std::any(TeamCommand(TeamShow{std::move(team)}));
  if (sub.name == "delete") return std::any(TeamCommand(TeamDelete{std::move(team)}));
  return std::any(TeamCommand(TeamUpdate{std::move(team), m.get_one("display_name"), m.get_one("external_id")}));
}

Result<int> run_team_command(const CommandContext& ctx, const std::any& args) {
  // A new alternative in TeamCommand does not compile here until it has its own run_one overload.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const TeamCommand&>(args));
}

}  // namespace wick
