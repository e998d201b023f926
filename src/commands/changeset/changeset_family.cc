/*
 * Declares the changeset subcommands, turns parsed arguments into one record of the
 * ChangeSetCommand variant, and runs that record against the server. The record travels between
 * reading and running inside a std::any, and std::visit then picks the run_one overload for its
 * type. Most overloads resolve a change set name, call the API and hand the reply to a renderer;
 * submit delegates its work to submit_working_copy. A new subcommand needs a declaration, a reader
 * branch, a variant alternative and a run_one overload.
 */
#include "commands/changeset/changeset_family.h"

#include <string>

#include "api/api_client.h"
#include "api/http_message.h"
#include "api/path_with_query.h"
#include "api/reply_id.h"
#include "api/resource_paths.h"
#include "commands/changeset/changeset_render.h"
#include "commands/changeset/current_change_set.h"
#include "commands/changeset/submit_working_copy.h"
#include "commands/changeset/validation_wait.h"
#include "commands/connection/shared/render_created_id.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/print.h"

namespace wick {
namespace {

constexpr const char* kRefHelp = "External reference, such as a change ticket";

// Optional by default, since validate, show, merge and close fall back to change_set_or_current.
// Review makes it required again, because its record holds a plain string and has no fallback.
ArgDef cs_positional() { return ArgDef::positional("cs").with_value_name("CS").make_required(false); }

// For submit and revert, where the message is the title. Review declares its own -m option, as
// there it is an optional comment.
ArgDef message_option(const char* help) {
  return ArgDef::option("message").with_short('m').with_value_name("MESSAGE").with_help(help);
}

Result<int> run_one(const CommandContext& ctx, const ChangeSetSubmit& c) {
  return submit_working_copy(ctx, c.title, c.external_ref);
}

// Starts a validation, waits for the operation and then judges the change set itself. The result
// is 0 when validation passed and 3 when it failed, so a failed validation is told apart from an
// error in the calls.
Result<int> run_one(const CommandContext& ctx, const ChangeSetValidate& c) {
  ApiClient api(ctx.client);
  WICK_ASSIGN(std::string name, change_set_or_current(ctx, c.cs));
  const std::string cs = change_set_path(name);
  WICK_ASSIGN(Json operation, api.call(json_request(HttpMethod::Post, cs + "/validate", Json::object()), ObjectRead{}));
  // Here 0 says that the validation was started, not that it passed: the operation's id is printed
  // and no verdict is read.
  if (ctx.no_wait) {
    WICK_TRY(render_created_id(ctx, operation));
    return 0;
  }
  WICK_TRY(wait_validation(ctx, operation));
  // Must come after the wait, since a change set read earlier could still carry the findings from
  // before this run.
  WICK_ASSIGN(Json change_set, api.call(get_request(cs), ObjectRead{}));
  const bool passed = validation_passed(change_set);
  WICK_TRY(render_change_set_validation(ctx, change_set, passed));
  return passed ? 0 : 3;
}

// The server builds the draft from the revision number, so no local files are involved. The link
// takes its number from the reply, because the change set does not exist before this call.
Result<int> run_one(const CommandContext& ctx, const ChangeSetRevert& c) {
  ApiClient api(ctx.client);
  const Json body{{"external_ref", string_or_null(c.external_ref)}, {"revert_revision", c.rev}, {"title", c.title}};
  WICK_ASSIGN(WriteReply reply,
              api.call(json_request(HttpMethod::Post, "/api/v1/change-sets", body), ConfirmedWrite{}));
  WICK_TRY(render_revert_draft(ctx, shown_write(ctx, reply), c.rev,
                               change_set_link(api.transport(), member_or_null(reply.members(), "number"))));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ChangeSetList& c) {
  ApiClient api(ctx.client);
  std::optional<std::string> author;
  if (c.mine) {
    // Without the user's id the listing would hold everyone's change sets.
    WICK_ASSIGN(Json me, api.call(get_request("/api/v1/me"), ObjectRead{}));
    // The author filter takes the id from this reply, so --mine costs one more request before the
    // listing.
    WICK_ASSIGN(author, reply_id(me, HttpMethod::Get, "/api/v1/me"));
  }
  std::optional<std::string> needs_review;
  // Without the flag the filter stays unset instead of becoming "false", which would be a filter
  // of its own.
  if (c.needs_review) needs_review = "true";
  WICK_TRY(fetch_and_print_listing(
      ctx,
      path_with_query("/api/v1/change-sets",
                      {{"state", c.state}, {"author", author}, {"needs_review_by_me", needs_review}}),
      change_set_row_headers(), change_set_row));
  return 0;
}

// Both documents are fetched before anything is printed, so a failed reviews call leaves no
// half-printed change set.
Result<int> run_one(const CommandContext& ctx, const ChangeSetShow& c) {
  ApiClient api(ctx.client);
  WICK_ASSIGN(std::string name, change_set_or_current(ctx, c.cs));
  const std::string cs = change_set_path(name);
  WICK_ASSIGN(Json change_set, api.call(get_request(cs), ObjectRead{}));
  WICK_ASSIGN(Json reviews, api.call(get_request(cs + "/reviews"), ListingRead{}));
  // The two replies go out unchanged under their own keys; the link and the layout belong to the
  // text form alone.
  if (ctx.json) {
    WICK_TRY(print_json(ctx, Json{{"change_set", change_set}, {"reviews", reviews}}));
    return 0;
  }
  WICK_TRY(print_outside_text(
      ctx,
      format_change_set(change_set, reviews, change_set_link(api.transport(), member_or_null(change_set, "number")))));
  return 0;
}

// Reads the change set first and sends its digest back with the decision, which ties the review to
// the content just read. The order matters: the body cannot be built before that read.
Result<int> run_one(const CommandContext& ctx, const ChangeSetReview& c) {
  ApiClient api(ctx.client);
  const std::string cs = change_set_path(c.cs);
  // The digest the review is for, and what the confirmation names.
  WICK_ASSIGN(Json change_set, api.call(get_request(cs), ObjectRead{}));
  Json body{{"decision", std::string(value_name(c.decision))}, {"digest", member_or_null(change_set, "digest")}};
  // The comment and the teams are added only when given, so the server can tell an omitted member
  // from an empty one.
  if (c.comment) body["comment"] = *c.comment;
  if (!c.acting_as.empty()) body["acting_teams"] = c.acting_as;
  WICK_ASSIGN(WriteReply review, api.call(json_request(HttpMethod::Post, cs + "/reviews", body), ConfirmedWrite{}));
  // The change set from the first read is passed along because the confirmation takes its number
  // from there and not from the reply.
  WICK_TRY(render_review(ctx, shown_write(ctx, review, Json{{"decision", std::string(value_name(c.decision))}}),
                         change_set));
  return 0;
}

// Works like review: the digest from a fresh read goes into the request. start_rollout is sent in
// both cases, as false when --rollout is absent.
Result<int> run_one(const CommandContext& ctx, const ChangeSetMerge& c) {
  ApiClient api(ctx.client);
  WICK_ASSIGN(std::string name, change_set_or_current(ctx, c.cs));
  const std::string cs = change_set_path(name);
  // The digest the merge is for: never merged on a guess.
  WICK_ASSIGN(Json change_set, api.call(get_request(cs), ObjectRead{}));
  WICK_ASSIGN(
      WriteReply reply,
      api.call(json_request(HttpMethod::Post, cs + "/merge",
                            Json{{"digest", member_or_null(change_set, "digest")}, {"start_rollout", c.rollout}}),
               ConfirmedWrite{}));
  WICK_TRY(render_merge(ctx, shown_write(ctx, reply), change_set));
  return 0;
}

// Unlike review and merge, this reads no change set and sends no digest. The confirmation
// therefore repeats the resolved name and shows no number.
Result<int> run_one(const CommandContext& ctx, const ChangeSetClose& c) {
  WICK_ASSIGN(std::string name, change_set_or_current(ctx, c.cs));
  WICK_TRY(
      ApiClient(ctx.client)
          .call(json_request(HttpMethod::Post, change_set_path(name) + "/close", Json::object()), ConfirmedWrite{}));
  WICK_TRY(print_json_or_text(ctx, Json{{"closed", name}}, "closed " + name));
  return 0;
}

}  // namespace

// The argument ids given here, such as "message", "needs_review" and "acting_as", are the keys
// read_changeset_command looks up, so both must change together. An id can differ from what the
// user types: "acting_as" is --as. The effect marks submit, validate and revert as staging, list
// and show as reading, and review, merge and close as writing.
void augment_changeset_command(CommandDef& command) {
  command.subcommand(
      CommandDef("submit", "Create or update the change set from the overlay, validate it and submit it for review")
          .with_effect(CommandEffect::RemoteStage)
          .arg(message_option("Title of the change set").make_required())
          .arg(ArgDef::option("ref").with_value_name("REF").with_help(kRefHelp)));
  command.subcommand(CommandDef("validate", "Validate the current digest without submitting")
                         .with_effect(CommandEffect::RemoteStage)
                         .arg(cs_positional()));
  // A leading hyphen is allowed so that a negative number such as -1 reaches the integer check
  // instead of being taken for an option.
  command.subcommand(CommandDef("revert", "Create a draft that undoes revision REV")
                         .with_effect(CommandEffect::RemoteStage)
                         .arg(ArgDef::positional("rev")
                                  .with_value_name("REV")
                                  .integer(IntegerRange::i64())
                                  .make_required()
                                  .allow_leading_hyphen())
                         .arg(message_option("Title of the draft").make_required())
                         .arg(ArgDef::option("ref").with_value_name("REF").with_help(kRefHelp)));
  command.subcommand(
      CommandDef("list", "Change sets")
          .with_effect(CommandEffect::RemoteRead)
          .arg(ArgDef::option("state").with_value_name("STATE"))
          .arg(ArgDef::flag("mine").with_help("Only mine"))
          .arg(ArgDef::flag("needs_review").with_long("needs-review").with_help("Only those I can approve")));
  command.subcommand(CommandDef("show", "State, approval, validation, impact, requirements, reviews")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(cs_positional()));
  // The accepted decisions come from the ReviewDecision enum, the same one the reader parses with,
  // so a new enum value needs no second list here.
  command.subcommand(CommandDef("review", "Review the current digest")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(cs_positional().make_required())
                         .arg(ArgDef::positional("decision")
                                  .with_value_name("DECISION")
                                  .one_of(possible_value_names<ReviewDecision>())
                                  .make_required())
                         .arg(ArgDef::option("message").with_short('m').with_value_name("MESSAGE"))
                         .arg(ArgDef::option("acting_as")
                                  .with_long("as")
                                  .with_value_name("ACTING_AS")
                                  .values_up_to_next_option()
                                  .with_help("Teams the approval counts for")));
  command.subcommand(
      CommandDef("merge", "Merge; --rollout starts a rollout for each affected agent kind without an active one")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(cs_positional())
          .arg(ArgDef::flag("rollout")));
  command.subcommand(
      CommandDef("close", "Close without merging").with_effect(CommandEffect::RemoteWrite).arg(cs_positional()));
}

// Each branch wraps its record in ChangeSetCommand before storing it in the std::any. That step is
// needed: run_changeset_command casts to the variant type, and a bare ChangeSetSubmit would make
// the cast throw.
Result<std::any> read_changeset_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  // Turns an absent value into an error that names the argument id, so the optional is not
  // dereferenced while empty.
  auto required_text = [&](std::string_view id) -> Result<std::string> {
    auto v = m.get_one(id);
    if (!v) return missing_value(id);
    return *v;
  };
  if (sub.name == "submit") {
    WICK_ASSIGN(std::string title, required_text("message"));
    return std::any(ChangeSetCommand(ChangeSetSubmit{std::move(title), m.get_one("ref")}));
  }
  if (sub.name == "validate") return std::any(ChangeSetCommand(ChangeSetValidate{m.get_one("cs")}));
  if (sub.name == "show") return std::any(ChangeSetCommand(ChangeSetShow{m.get_one("cs")}));
  if (sub.name == "close") return std::any(ChangeSetCommand(ChangeSetClose{m.get_one("cs")}));
  if (sub.name == "revert") {
    const auto rev = m.get_i64("rev");
    if (!rev) return missing_value("rev");
    WICK_ASSIGN(std::string title, required_text("message"));
    return std::any(ChangeSetCommand(ChangeSetRevert{*rev, std::move(title), m.get_one("ref")}));
  }
  if (sub.name == "list") {
    // The state alone is set here; both flags start as false and are filled from the matches
    // below.
    ChangeSetList c{m.get_one("state")};
    WICK_ASSIGN(c.mine, read_flag(m, "mine"));
    WICK_ASSIGN(c.needs_review, read_flag(m, "needs_review"));
    return std::any(ChangeSetCommand(std::move(c)));
  }
  if (sub.name == "review") {
    ChangeSetReview c;
    WICK_ASSIGN(c.cs, required_text("cs"));
    WICK_ASSIGN(std::string decision, required_text("decision"));
    const auto parsed = parse_value<ReviewDecision>(decision);
    // Text that matches no enum value is reported in the same way as an absent decision.
    if (!parsed) return missing_value("decision");
    c.decision = *parsed;
    c.comment = m.get_one("message");
    c.acting_as = m.get_many("acting_as");
    return std::any(ChangeSetCommand(std::move(c)));
  }
  if (sub.name == "merge") {
    ChangeSetMerge c{m.get_one("cs")};
    WICK_ASSIGN(c.rollout, read_flag(m, "rollout"));
    return std::any(ChangeSetCommand(std::move(c)));
  }
  // Reached when the name matches no branch above, so a subcommand that is declared but not read
  // here ends in this error.
  return unrecognized_subcommand(sub.name);
}

// The cast throws std::bad_any_cast unless args holds a ChangeSetCommand, as
// read_changeset_command returns it. The generic lambda is compiled for every alternative of the
// variant, so one without a run_one overload stops the build.
Result<int> run_changeset_command(const CommandContext& ctx, const std::any& args) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const ChangeSetCommand&>(args));
}

}  // namespace wick
