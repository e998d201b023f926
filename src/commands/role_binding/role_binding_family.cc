/*
 * Defines the grammar of the role-binding subcommands, reads a matched line into a record and runs
 * that record against the API. read_role_binding_command stores the record as a RoleBindingCommand
 * variant inside a std::any, and run_role_binding_command takes out that same type and picks the
 * run_one overload for it. The grammar settles which options may stand together, while a missing
 * scope or a malformed selector is found at run time, after the subject is resolved and before
 * anything is posted.
 */
#include "commands/role_binding/role_binding_family.h"

#include <span>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/selector_option.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "core/selector.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/usage_error.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/render_frame.h"
#include "output/table.h"

namespace wick {
namespace {

// Encoding keeps the id within one path segment: "a/b" gives /api/v1/role-bindings/a%2Fb, not a
// deeper path.
std::string binding_path(const std::string& id) { return "/api/v1/role-bindings/" + encode_path_segment(id); }

// Builds the one-key scope object. The first option present wins, though the grammar already
// refuses two scopes on one line. The selector "env=prod" becomes
// {"selector":{"matchLabels":{"env":"prod"}}}.
Result<Json> scope_of(const RoleBindingCreate& c) {
  if (c.tenant) return Json{{"tenant", true}};
  if (c.owner) return Json{{"owner", *c.owner}};
  if (c.selector) {
    // A selector that doesn't parse returns its error from here, so run_one for a create stops
    // before its POST.
    WICK_ASSIGN(Selector selector, parse_selector_arg(*c.selector));
    return Json{{"selector", label_selector_to_json(selector)}};
  }
  // The grammar lets a line without a scope through, so this is where it is refused.
  return usage_error("give one of --tenant, --owner TEAM or --selector S");
}

Result<int> run_one(const CommandContext& ctx, const RoleBindingList& c) {
  // Without --due the query is left out altogether rather than sent as due=false.
  WICK_TRY(fetch_and_print_reply_listing(ctx, c.due ? "/api/v1/role-bindings?due=true" : "/api/v1/role-bindings",
                                         role_binding_columns()));
  return 0;
}

// Resolves the subject to an id, builds the scope, then posts. A failure in either of the first
// two steps returns early and leaves nothing created.
Result<int> run_one(const CommandContext& ctx, const RoleBindingCreate& c) {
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
  // The optional times are sent as null when not given, so the body has the same six keys for each
  // create.
  Json body = {{"expires_at", string_or_null(c.expires)},
               {"review_due", string_or_null(c.review_due)},
               {"role", c.role},
               {"scope", scope},
               {"subject_id", subject_id},
               {"subject_kind", subject_kind}};
  WICK_ASSIGN(
      WriteReply reply,
      ApiClient(ctx.client).call(json_request(HttpMethod::Post, "/api/v1/role-bindings", body), ConfirmedWrite{}));
  // A reply without an id still counts as done; the line then reads "created role binding -".
  return print_done(ctx, reply.body(), "created role binding " + field_text(reply.members(), "id"));
}

// Posts the review. review_due is sent each time, so leaving out --next sends null, which stands
// for no further review.
Result<int> run_one(const CommandContext& ctx, const RoleBindingReview& c) {
  Json body = {{"review_due", string_or_null(c.next)}};
  // expires_at has three forms: null for --no-expiry, a string for --expires, and no key at all
  // when neither is given. Sending null in the last case would ask for the expiry to be removed.
  if (c.no_expiry) {
    body["expires_at"] = nullptr;
  } else if (c.expires) {
    body["expires_at"] = *c.expires;
  }
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, binding_path(c.id) + "/review", body), ConfirmedWrite{}));
  // The id is printed as typed, not in its encoded path form.
  return print_done(ctx, reply.body(), "reviewed role binding " + c.id);
}

// The reply's content is dropped. Passing nullptr to print_done makes JSON mode print {"ok":
// true}, even if the server answered {"x":1}.
Result<int> run_one(const CommandContext& ctx, const RoleBindingDelete& c) {
  WICK_TRY(
      ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(binding_path(c.id))), ConfirmedWrite{}));
  return print_done(ctx, nullptr, "deleted role binding " + c.id);
}

CommandDef create_def() {
  CommandDef create("create", "Bind a role");
  create.with_effect(CommandEffect::RemoteWrite);
  // Each of the two is required unless the other is there, and the subject group below refuses
  // both together, which leaves exactly one.
  create.arg(ArgDef::option("user").make_required_unless("team"));
  create.arg(ArgDef::option("team").make_required_unless("user"));
  create.arg(ArgDef::option("role").make_required());
  create.arg(ArgDef::flag("tenant"));
  create.arg(ArgDef::option("owner"));
  create.arg(ArgDef::option("selector"));
  create.arg(ArgDef::option("expires").with_help("Expiry (RFC 3339)"));
  create.arg(ArgDef::option("review_due").with_help("When the binding is due for review (RFC 3339)"));
  create.group(ArgGroup{"subject", {"user", "team"}});
  // This group only keeps the scopes apart. It doesn't demand one, which is left to scope_of.
  create.group(ArgGroup{"scope", {"tenant", "owner", "selector"}});
  return create;
}

CommandDef review_def() {
  CommandDef review("review", "Record a review of a role binding");
  review.with_effect(CommandEffect::RemoteWrite);
  review.arg(ArgDef::positional("id"));
  review.arg(ArgDef::option("next").with_help("The next review (RFC 3339); without it, no further review"));
  // Declared on this side alone, the conflict still refuses a line with both options, so run_one
  // never has to choose between a new expiry and none.
  review.arg(ArgDef::option("expires").with_help("A new expiry (RFC 3339)").conflicts_with_arg("no_expiry"));
  review.arg(ArgDef::flag("no_expiry").with_help("Remove the expiry"));
  return review;
}

// Copies the matches into a record, using the ids declared in create_def; an id has an underscore
// where the typed option has a hyphen, as in review_due for --review-due. Absent options stay
// empty, and only a missing role is an error here.
Result<RoleBindingCreate> read_create(const Matches& m) {
  RoleBindingCreate c;
  c.user = m.get_one("user");
  c.team = m.get_one("team");
  WICK_ASSIGN(c.role, required_value(m, "role"));
  c.tenant = m.get_flag("tenant");
  c.owner = m.get_one("owner");
  c.selector = m.get_one("selector");
  c.expires = m.get_one("expires");
  c.review_due = m.get_one("review_due");
  return c;
}

}  // namespace

// The subcommand names given here must match those compared in read_role_binding_command.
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
  // The variant is built before the std::any: a bare RoleBindingList inside it would make the
  // any_cast in run_role_binding_command throw.
  if (sub.name == "list") return std::any(RoleBindingCommand(RoleBindingList{m.get_flag("due")}));
  if (sub.name == "create") {
    WICK_ASSIGN(RoleBindingCreate c, read_create(m));
    return std::any(RoleBindingCommand(std::move(c)));
  }
  if (sub.name == "review") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    return std::any(RoleBindingCommand(
        RoleBindingReview{std::move(id), m.get_one("next"), m.get_one("expires"), m.get_flag("no_expiry")}));
  }
  if (sub.name == "delete") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    return std::any(RoleBindingCommand(RoleBindingDelete{std::move(id)}));
  }
  // Reached by a subcommand that has a grammar but no branch above.
  return unrecognized_subcommand(sub.name);
}

Result<int> run_role_binding_command(const CommandContext& ctx, const std::any& args) {
  // The overload is chosen at compile time for each alternative, so a new record type in the
  // variant needs its own run_one to build.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const RoleBindingCommand&>(args));
}

std::span<const Column> role_binding_columns() {
  // Static storage keeps the returned span valid after the call. Each entry pairs a heading with
  // the reply key it shows.
  static constexpr Column kColumns[] = {
      {"ID", "id"},           {"SUBJECT", "subject_kind"},  {"SUBJECT ID", "subject_id"},
      {"ROLE", "role"},       {"SCOPE", "scope"},           {"EXPIRES", "expires_at"},
      {"EXPIRED", "expired"}, {"REVIEW DUE", "review_due"}, {"REVIEWED", "reviewed_at"}};
  return kColumns;
}

}  // namespace wick
