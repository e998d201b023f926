#include "commands/team/team_family.h"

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
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

struct TeamCommand {
  enum class Kind { List, Show, Create, Update, Delete, MemberAdd, MemberRemove };
  Kind kind = Kind::List;
  // TEAM, or SLUG of `create`.
  std::string team;
  std::string user;
  std::optional<std::string> display_name;
  std::optional<std::string> external_id;
};

std::string team_path(const std::string& id) { return "/api/v1/teams/" + encode_path_segment(id); }

Json create_body(const TeamCommand& c) {
  return Json{{"slug", c.team},
              {"display_name", c.display_name.value_or(c.team)},
              {"external_id", c.external_id ? Json(*c.external_id) : Json(nullptr)}};
}

// Only the options given; an empty external id clears it.
Json update_body(const TeamCommand& c) {
  Json body = Json::object();
  if (c.display_name) body["display_name"] = *c.display_name;
  if (c.external_id) body["external_id"] = c.external_id->empty() ? Json(nullptr) : Json(*c.external_id);
  return body;
}

Result<int> change_membership(const CommandContext& ctx, const TeamCommand& c) {
  // The team first: an unknown team costs no member lookup.
  WICK_ASSIGN(std::string team_id, resolve_team(ctx, c.team));
  WICK_ASSIGN(std::string member_id, resolve_member(ctx, c.user));
  ApiClient api(ctx.client);
  std::string path = team_path(team_id) + "/members/" + encode_path_segment(member_id);
  bool add = c.kind == TeamCommand::Kind::MemberAdd;
  if (add) {
    WICK_TRY(api.request_json(with_json_body(ApiRequest(HttpMethod::Put, path), Json::object())));
  } else {
    WICK_TRY(api.delete_json(path));
  }
  return print_done(ctx, nullptr,
                    std::string(add ? "added " : "removed ") + c.user + (add ? " to " : " from ") + c.team);
}

Result<TeamCommand> read_member_command(const Matches& m) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(m));
  TeamCommand c;
  if (sub.name == "add") {
    c.kind = TeamCommand::Kind::MemberAdd;
  } else if (sub.name == "remove") {
    c.kind = TeamCommand::Kind::MemberRemove;
  } else {
    return unrecognized_subcommand(sub.name);
  }
  WICK_ASSIGN(c.team, required_value(*sub.matches, "team"));
  WICK_ASSIGN(c.user, required_value(*sub.matches, "user"));
  return c;
}

CommandDef member_pair(const char* name, const char* about) {
  return CommandDef(name, about).arg(ArgDef::positional("team")).arg(ArgDef::positional("user"));
}

}  // namespace

void augment_team_command(CommandDef& command) {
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
  member.require_subcommand();
  member.subcommand(member_pair("add", "Add a member").with_effect(CommandEffect::RemoteWrite));
  member.subcommand(member_pair("remove", "Remove a member").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(std::move(member));
}

Result<std::any> read_team_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  TeamCommand c;
  if (sub.name == "list") return std::any(c);
  if (sub.name == "member") {
    WICK_ASSIGN(c, read_member_command(m));
    return std::any(c);
  }
  if (sub.name == "show") {
    c.kind = TeamCommand::Kind::Show;
  } else if (sub.name == "create") {
    c.kind = TeamCommand::Kind::Create;
  } else if (sub.name == "update") {
    c.kind = TeamCommand::Kind::Update;
  } else if (sub.name == "delete") {
    c.kind = TeamCommand::Kind::Delete;
  } else {
    return unrecognized_subcommand(sub.name);
  }
  WICK_ASSIGN(c.team, required_value(m, c.kind == TeamCommand::Kind::Create ? "slug" : "team"));
  c.display_name = m.get_one("display_name");
  c.external_id = m.get_one("external_id");
  return std::any(c);
}

Result<int> run_team_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const TeamCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case TeamCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.list_all("/api/v1/teams"));
      WICK_TRY(render_teams(ctx, reply));
      return 0;
    }
    case TeamCommand::Kind::Show: {
      WICK_ASSIGN(std::string id, resolve_team(ctx, c.team));
      WICK_ASSIGN(Json reply, api.get_json(team_path(id)));
      WICK_TRY(render_team(ctx, reply));
      return 0;
    }
    case TeamCommand::Kind::Create: {
      WICK_ASSIGN(Json reply, api.post_json("/api/v1/teams", create_body(c)));
      return print_done(ctx, reply, "created team " + c.team);
    }
    case TeamCommand::Kind::Update: {
      WICK_ASSIGN(std::string id, resolve_team(ctx, c.team));
      WICK_ASSIGN(Json reply, api.patch_json(team_path(id), update_body(c)));
      return print_done(ctx, reply, "updated team " + c.team);
    }
    case TeamCommand::Kind::Delete: {
      WICK_ASSIGN(std::string id, resolve_team(ctx, c.team, Matching::kOnlyOne));
      WICK_TRY(api.delete_json(team_path(id)));
      return print_done(ctx, nullptr, "deleted team " + c.team);
    }
    case TeamCommand::Kind::MemberAdd:
    case TeamCommand::Kind::MemberRemove:
      return change_membership(ctx, c);
  }
  return 0;
}

}  // namespace wick
