/*
 * Defines the `enrollment-token` subcommands, reads their arguments and runs them against the
 * server. The grammar is built first; the reader then turns the matches into one
 * EnrollmentTokenCommand inside a std::any, and the runner unpacks it and picks the run_one
 * overload for the alternative it holds. The argument names in the grammar are the keys the reader
 * looks up, so the two must change together. Creating a token is the delicate path, as its secret
 * is shown once.
 */
#include "commands/enrollment_token/enrollment_token_family.h"

#include <string>

#include "api/agent_url.h"
#include "api/api_client.h"
#include "api/path_segment.h"
#include "commands/enrollment_token/enrollment_token_render.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/label_object.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/resolvers.h"
#include "commands/framework/written_reply.h"
#include "commands/token/shared/one_time_secret.h"
#include "core/agent_kind.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/value_enums.h"
#include "output/cell_text.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

constexpr std::string_view kEnrollmentTokens = "/api/v1/enrollment-tokens";

// The command has no arguments of its own, so the parameter serves only to select this overload.
Result<int> run_one(const CommandContext& ctx, const EnrollmentTokenList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kEnrollmentTokens, enrollment_token_columns()));
  return 0;
}

// The POST makes the token, so what can be refused beforehand is checked first. A reply without a
// usable secret, or a print that fails, ends through secret_not_shown, which gets the name and the
// reply, instead of with the bare error.
Result<int> run_one(const CommandContext& ctx, const EnrollmentTokenCreate& c) {
  // As for API tokens: no token is made that standard output cannot show.
  WICK_TRY(ctx.stdout.check_writable());
  // A malformed label ends the command here, before any token exists.
  WICK_ASSIGN(Json labels, label_object(c.labels));
  // Every key is always sent. Without a use limit the body holds "max_uses": null, and with a
  // limit of 5 it holds the number 5.
  Json body = {{"name", c.name},
               {"agent_kind", c.agent_kind},
               {"labels", labels},
               {"host_kind", string_or_null(c.host_kind)},
               {"owner", string_or_null(c.owner)},
               {"mode", string_or_null(c.mode)},
               {"requires_approval", c.requires_approval},
               {"max_uses", c.max_uses ? Json(*c.max_uses) : Json(nullptr)},
               {"expires_at", string_or_null(c.expires)}};
  ApiClient api(ctx.client);
  // The reply is read for the token it holds (check_one_time_secret).
  WICK_ASSIGN(Json reply, api.call(json_request(HttpMethod::Post, kEnrollmentTokens, body), ValueRead{}));
  if (Status usable = check_one_time_secret(reply); !usable) {
    return secret_not_shown(usable.error(), "enrollment token", "enrollment-token", c.name, reply);
  }
  WICK_ASSIGN(std::string agent_url, default_agent_url(api.transport_base_url().value_or("")));
  // Made before the branch because both the JSON form and the plain form carry the snippets.
  std::string install = format_enroll_snippets(c.agent_kind, agent_url);
  if (ctx.json) {
    // The reply is an object: it holds the token.
    Json out = reply;
    // "install" is added to a copy, so that `reply` is still what the server sent if printing
    // fails and it goes to secret_not_shown.
    out["install"] = install;
    Status shown = print_json(ctx, out);
    if (!shown) return secret_not_shown(shown.error(), "enrollment token", "enrollment-token", c.name, reply);
    return 0;
  }
  // Only the snippets are lines by design: the name and id stay on theirs.
  std::string note = "enrollment token " + terminal_text(shown_text(field_text(reply, "name"))) + " (" +
                     terminal_text(shown_text(field_text(reply, "id"))) + "): shown once\n\n" + install;
  Status shown = print_one_time_secret(ctx, reply, note);
  if (!shown) return secret_not_shown(shown.error(), "enrollment token", "enrollment-token", c.name, reply);
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const EnrollmentTokenRevoke& c) {
  // The lookup runs before the DELETE, so an argument that does not resolve under
  // Matching::kOnlyOne revokes nothing. The id found is encoded as one path segment: a "/" in it
  // cannot change which resource is addressed.
  WICK_ASSIGN(std::string id,
              find_in_list(ctx, kEnrollmentTokens, "name", c.id, Matching::kOnlyOne, "enrollment tokens"));
  WICK_TRY(ApiClient(ctx.client)
               .call(ApiRequest(HttpMethod::Delete, std::string(kEnrollmentTokens) + "/" + encode_path_segment(id)),
                     ConfirmedWrite{}));
  return print_done(ctx, nullptr, "revoked enrollment token " + id);
}

}  // namespace

void augment_enrollment_token_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Enrollment tokens").with_effect(CommandEffect::RemoteRead));
  CommandDef create("create", "Create an enrollment token; prints it and install snippets once");
  create.with_effect(CommandEffect::RemoteWrite);
  create.arg(ArgDef::positional("name"));
  // The allowed values come from the AgentKind names, so a new kind needs no change here. By
  // contrast, "mode" takes any string and is passed on as given.
  create.arg(ArgDef::option("kind").one_of(possible_value_names<AgentKind>()).make_required());
  create.arg(ArgDef::option("labels").with_long("label").repeated().with_help("KEY=VALUE enrollment labels"));
  create.arg(ArgDef::option("host_kind"));
  create.arg(ArgDef::option("owner").with_help("Owner team of the hosts it enrolls"));
  create.arg(ArgDef::option("mode").with_help(
      "enroll, class (Telegraf) or connector (Vector: enrolls a Kubernetes connector)"));
  create.arg(ArgDef::flag("requires_approval"));
  create.arg(ArgDef::option("max_uses").integer(IntegerRange::i64()));
  create.arg(ArgDef::option("expires"));
  command.subcommand(std::move(create));
  command.subcommand(CommandDef("revoke", "Revoke an enrollment token")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("id")));
}

// The result must hold an EnrollmentTokenCommand, not the bare alternative: any_cast in the runner
// matches the exact type and throws on another.
Result<std::any> read_enrollment_token_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return std::any(EnrollmentTokenCommand(EnrollmentTokenList{}));
  if (sub.name == "create") {
    EnrollmentTokenCreate c;
    WICK_ASSIGN(c.name, required_value(m, "name"));
    WICK_ASSIGN(c.agent_kind, required_value(m, "kind"));
    // Labels stay raw KEY=VALUE strings here; they become an object only when the command runs.
    c.labels = m.get_many("labels");
    c.host_kind = m.get_one("host_kind");
    c.owner = m.get_one("owner");
    c.mode = m.get_one("mode");
    c.requires_approval = m.get_flag("requires_approval");
    c.max_uses = m.get_i64("max_uses");
    c.expires = m.get_one("expires");
    return std::any(EnrollmentTokenCommand(std::move(c)));
  }
  if (sub.name == "revoke") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    return std::any(EnrollmentTokenCommand(EnrollmentTokenRevoke{std::move(id)}));
  }
  // A subcommand added to the grammar but not to the branches above ends here.
  return unrecognized_subcommand(sub.name);
}

// The generic lambda is instantiated for each alternative of the variant, so one without a fitting
// run_one is an error at compile time. The cast to a const reference avoids copying the command.
Result<int> run_enrollment_token_command(const CommandContext& ctx, const std::any& command) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); },
                    std::any_cast<const EnrollmentTokenCommand&>(command));
}

}  // namespace wick
