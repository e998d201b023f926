#include "commands/role_binding/role_binding_family.h"

#include <optional>
#include <string>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/usage_error.h"
#include "commands/chosen_subcommand.h"
#include "commands/render_admin.h"
#include "commands/resolvers.h"
#include "commands/selector_option.h"
#include "core/json.h"
#include "core/selector.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

struct RoleBindingCommand {
  enum class Kind { List, Create, Review, Delete };
  Kind kind = Kind::List;
  bool due = false;
  // create
  std::optional<std::string> user;
  std::optional<std::string> team;
  std::string role;
  bool tenant = false;
  std::optional<std::string> owner;
  std::optional<std::string> selector;
  std::optional<std::string> expires;
  std::optional<std::string> review_due;
  // review, delete
  std::string id;
  std::optional<std::string> next;
  bool no_expiry = false;
};

std::string binding_path(const std::string& id) { return "/api/v1/role-bindings/" + encode_path_segment(id); }

Result<Json> scope_of(const RoleBindingCommand& c) {
  if (c.tenant) return Json{{"tenant", true}};
  if (c.owner) return Json{{"owner", *c.owner}};
  if (c.selector) {
    WICK_ASSIGN(Selector selector, parse_selector_arg(*c.selector));
    return Json{{"selector", label_selector_to_json(selector)}};
  }
  return usage_error("give one of --tenant, --owner TEAM or --selector S");
}

Result<int> create_binding(const CommandContext& ctx, const RoleBindingCommand& c) {
  // The subject is looked up before the scope is checked.
  std::string subject_id;
  std::string subject_kind;
  if (c.user) {
    WICK_ASSIGN(subject_id, resolve_member(ctx, *c.user));
    subject_kind = "user";
  } else {
    WICK_ASSIGN(subject_id, resolve_team(ctx, c.team.value_or("")));
    subject_kind = "team";
  }
  WICK_ASSIGN(Json scope, scope_of(c));
  Json body = {{"expires_at", string_or_null(c.expires)},
               {"review_due", string_or_null(c.review_due)},
               {"role", c.role},
               {"scope", scope},
               {"subject_id", subject_id},
               {"subject_kind", subject_kind}};
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json("/api/v1/role-bindings", body));
  return print_done(ctx, reply, "created role binding " + field_text(reply, "id"));
}

Result<int> review_binding(const CommandContext& ctx, const RoleBindingCommand& c) {
  Json body = {{"review_due", string_or_null(c.next)}};
  if (c.no_expiry) {
    body["expires_at"] = nullptr;
  } else if (c.expires) {
    body["expires_at"] = *c.expires;
  }
  ApiClient api(ctx.client);
  WICK_ASSIGN(Json reply, api.post_json(binding_path(c.id) + "/review", body));
  return print_done(ctx, reply, "reviewed role binding " + c.id);
}

CommandDef create_def() {
  CommandDef create("create", "Bind a role");
  create.with_effect(CommandEffect::RemoteWrite);
  create.arg(ArgDef::option("user").make_required_unless("team"));
  create.arg(ArgDef::option("team").make_required_unless("user"));
  create.arg(ArgDef::option("role").make_required());
  create.arg(ArgDef::flag("tenant"));
  create.arg(ArgDef::option("owner"));
  create.arg(ArgDef::option("selector"));
  create.arg(ArgDef::option("expires").with_help("Expiry (RFC 3339)"));
  create.arg(ArgDef::option("review_due").with_help("When the binding is due for review (RFC 3339)"));
  create.group(ArgGroup{"subject", {"user", "team"}});
  create.group(ArgGroup{"scope", {"tenant", "owner", "selector"}});
  return create;
}

CommandDef review_def() {
  CommandDef review("review", "Record a review of a role binding");
  review.with_effect(CommandEffect::RemoteWrite);
  review.arg(ArgDef::positional("id"));
  review.arg(ArgDef::option("next").with_help("The next review (RFC 3339); without it, no further review"));
  review.arg(ArgDef::option("expires").with_help("A new expiry (RFC 3339)").conflicts_with_arg("no_expiry"));
  review.arg(ArgDef::flag("no_expiry").with_help("Remove the expiry"));
  return review;
}

}  // namespace

void augment_role_binding_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Role bindings")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::flag("due").with_help("Only bindings to review: due or expired")));
  command.subcommand(create_def());
  command.subcommand(review_def());
  command.subcommand(CommandDef("delete", "Delete a role binding")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("id")));
}

Result<std::any> read_role_binding_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  RoleBindingCommand c;
  if (sub.name == "list") {
    c.due = m.get_flag("due");
  } else if (sub.name == "create") {
    c.kind = RoleBindingCommand::Kind::Create;
    c.user = m.get_one("user");
    c.team = m.get_one("team");
    WICK_ASSIGN(c.role, required_value(m, "role"));
    c.tenant = m.get_flag("tenant");
    c.owner = m.get_one("owner");
    c.selector = m.get_one("selector");
    c.expires = m.get_one("expires");
    c.review_due = m.get_one("review_due");
  } else if (sub.name == "review") {
    c.kind = RoleBindingCommand::Kind::Review;
    WICK_ASSIGN(c.id, required_value(m, "id"));
    c.next = m.get_one("next");
    c.expires = m.get_one("expires");
    c.no_expiry = m.get_flag("no_expiry");
  } else if (sub.name == "delete") {
    c.kind = RoleBindingCommand::Kind::Delete;
    WICK_ASSIGN(c.id, required_value(m, "id"));
  } else {
    return unrecognized_subcommand(sub.name);
  }
  return std::any(c);
}

Result<int> run_role_binding_command(const CommandContext& ctx, const std::any& args) {
  const auto& c = std::any_cast<const RoleBindingCommand&>(args);
  ApiClient api(ctx.client);
  switch (c.kind) {
    case RoleBindingCommand::Kind::List: {
      WICK_ASSIGN(Json reply, api.get_json(c.due ? "/api/v1/role-bindings?due=true" : "/api/v1/role-bindings"));
      WICK_TRY(render_role_bindings(ctx, reply));
      return 0;
    }
    case RoleBindingCommand::Kind::Create:
      return create_binding(ctx, c);
    case RoleBindingCommand::Kind::Review:
      return review_binding(ctx, c);
    case RoleBindingCommand::Kind::Delete:
      WICK_TRY(api.delete_json(binding_path(c.id)));
      return print_done(ctx, nullptr, "deleted role binding " + c.id);
  }
  return 0;
}

}  // namespace wick
