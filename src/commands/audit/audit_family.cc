/*
 * Defines the grammar of `audit`, turns its matches into a typed record and runs that record
 * against the server. The record travels from read_audit_command to run_audit_command inside a
 * std::any, and std::visit then picks the run_one overload for its type. The names declared in the
 * grammar are looked up again as plain strings by the readers, so the two must change together.
 * Commands that take a file read it before they call the server, so a bad file sends nothing.
 */
#include "commands/audit/audit_family.h"

#include <span>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/path_with_query.h"
#include "commands/audit/shared/audit_event_columns.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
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

constexpr std::string_view kSinks = "/api/v1/audit/sinks";

// Encoding keeps an id within one path segment: `s 1/2` becomes `s%201%2F2`, so its slash doesn't
// start a new segment.
std::string sink_path(const std::string& id) { return std::string(kSinks) + "/" + encode_path_segment(id); }

// Only --object is split, at its first '/', so that an id may hold further
// slashes.
Result<int> run_one(const CommandContext& ctx, const AuditEvents& c) {
  // Both stay empty without --object, and the query then has neither key. An empty string is
  // different: `/x` gives an empty kind, which is still sent as `object_kind=`.
  std::optional<std::string> kind;
  std::optional<std::string> id;
  if (c.object) {
    const std::size_t slash = c.object->find('/');
    // Returns before any request is made, so a malformed object costs no call.
    if (slash == std::string::npos) return usage_error("--object is KIND/ID");
    // `host/a/b` has its first slash at 4, which gives kind `host` and id `a/b`.
    kind = c.object->substr(0, slash);
    id = c.object->substr(slash + 1);
  }
  // The order of the keys is fixed here and doesn't follow the command line; the tests compare the
  // whole query text.
  const std::string path = path_with_query(
      "/api/v1/audit/events",
      {{"object_kind", kind}, {"object_id", id}, {"actor_id", c.actor}, {"since", c.since}, {"action", c.action}});
  WICK_TRY(fetch_and_print_listing(ctx, path, audit_event_columns()));
  return 0;
}

// Makes a single GET, unlike the events, which are followed page by page.
Result<int> run_one(const CommandContext& ctx, const AuditSinkList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kSinks, audit_sink_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const AuditSinkCreate& c) {
  WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, kSinks, body), ConfirmedWrite{}));
  // The id is the one the server assigned, read from the reply; a reply without one prints `-`.
  return print_done(ctx, reply.body(), "created audit sink " + field_text(reply.members(), "id"));
}

Result<int> run_one(const CommandContext& ctx, const AuditSinkUpdate& c) {
  WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Patch, sink_path(c.id), body), ConfirmedWrite{}));
  // Names the id as the user typed it, not the encoded form or an id from the reply.
  return print_done(ctx, reply.body(), "updated audit sink " + c.id);
}

Result<int> run_one(const CommandContext& ctx, const AuditSinkDelete& c) {
  WICK_TRY(ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(sink_path(c.id))), ConfirmedWrite{}));
  // The reply is dropped and nullptr passed in its place, so JSON mode prints the same `ok` object
  // whatever the server sent back.
  return print_done(ctx, nullptr, "deleted audit sink " + c.id);
}

// Returns the AuditCommand variant rather than the single record, so that its caller can store
// that exact type in the std::any.
Result<AuditCommand> read_sink_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "list") return AuditCommand(AuditSinkList{});
  if (sub.name == "create") {
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return AuditCommand(AuditSinkCreate{std::move(file)});
  }
  if (sub.name == "update") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return AuditCommand(AuditSinkUpdate{std::move(id), std::move(file)});
  }
  if (sub.name == "delete") {
    WICK_ASSIGN(std::string id, required_value(m, "id"));
    return AuditCommand(AuditSinkDelete{std::move(id)});
  }
  // A subcommand added to the grammar needs a branch above, or it ends here as unrecognized.
  return unrecognized_subcommand(sub.name);
}

}  // namespace

// The two effects split the commands into those that only read from the server and those that
// change it. The argument names given here are the keys the readers ask for, such as `file` and
// `id`.
void augment_audit_command(CommandDef& command) {
  command.subcommand(CommandDef("events", "Audit events")
                         .with_effect(CommandEffect::RemoteRead)
                         .arg(ArgDef::option("object").with_help("KIND/ID"))
                         .arg(ArgDef::option("actor"))
                         .arg(ArgDef::option("since").with_help("RFC 3339"))
                         .arg(ArgDef::option("action")));
  CommandDef sink("sink", "Audit sinks");
  sink.require_subcommand();
  sink.subcommand(CommandDef("list", "Audit sinks").with_effect(CommandEffect::RemoteRead));
  sink.subcommand(CommandDef("create", "Create a sink from a JSON file (kind, config, credential, start_after_seq)")
                      .with_effect(CommandEffect::RemoteWrite)
                      .arg(ArgDef::positional("file").path()));
  sink.subcommand(CommandDef("update", "Update a sink from a JSON file")
                      .with_effect(CommandEffect::RemoteWrite)
                      .arg(ArgDef::positional("id"))
                      .arg(ArgDef::positional("file").path()));
  sink.subcommand(
      CommandDef("delete", "Delete a sink").with_effect(CommandEffect::RemoteWrite).arg(ArgDef::positional("id")));
  // `sink` is moved into its parent, so its own subcommands have to be added before this line.
  command.subcommand(std::move(sink));
}

Result<std::any> read_audit_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  if (sub.name == "sink") {
    WICK_ASSIGN(AuditCommand c, read_sink_command(m));
    return std::any(std::move(c));
  }
  if (sub.name != "events") return unrecognized_subcommand(sub.name);
  // The values fill AuditEvents by position, and all four have the same type, so a swapped pair
  // would still compile and filter on the wrong field.
  return std::any(
      AuditCommand(AuditEvents{m.get_one("object"), m.get_one("actor"), m.get_one("since"), m.get_one("action")}));
}

Result<int> run_audit_command(const CommandContext& ctx, const std::any& args) {
  // The any_cast needs exactly an AuditCommand and throws std::bad_any_cast for any other content.
  // Each alternative of the variant needs a run_one overload, or this doesn't compile.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const AuditCommand&>(args));
}

std::span<const Column> audit_sink_columns() {
  // Static because the returned span only points at the array; a plain local would be gone once
  // the function returns.
  static constexpr Column kColumns[] = {{"ID", "id"},         {"KIND", "kind"},
                                        {"CONFIG", "config"}, {"CURSOR", "cursor_seq"},
                                        {"LAG", "lag"},       {"LAST ERROR", "last_error"}};
  return kColumns;
}

}  // namespace wick
