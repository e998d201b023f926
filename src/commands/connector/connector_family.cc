/*
 * Declares the connector subcommands, turns parsed matches into a ConnectorCommand carried in
 * std::any, and runs it by visiting the variant with one run_one overload per alternative.
 * Requests are sent only at the running stage. Show and forget first pass their text through
 * resolve_connector, which may cost a listing request, and build the path of their own request
 * from the id it returns. A failed step returns its error at once, so no later request or output
 * follows it.
 */
#include "commands/connector/connector_family.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/reply_id.h"
#include "commands/connector/connector_render.h"
#include "commands/framework/command_context.h"
#include "commands/framework/listing_fetch.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/usage_error.h"
#include "output/print.h"

namespace wick {
namespace {

constexpr std::string_view kConnectors = "/api/v1/connectors";

Result<std::string> read_connector(const Matches& m) {
  auto value = m.get_one("connector");
  if (!value) return missing_value("connector");
  return *value;
}

// Carries the reference as typed. resolve_connector returns this same error for a reply without
// items, for no match and for a match without a usable id.
Error no_connector(std::string_view reference) { return usage_error("no connector " + std::string(reference)); }

// An id may be any text, so it is encoded as one path segment: "c 1" gives
// /api/v1/connectors/c%201.
std::string connector_path(std::string_view id) { return std::string(kConnectors) + "/" + encode_path_segment(id); }

Result<int> run_one(const CommandContext& ctx, const ConnectorList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kConnectors, connector_columns()));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ConnectorShow& c) {
  WICK_ASSIGN(std::string id, resolve_connector(ctx, c.connector));
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(connector_path(id)), ObjectRead{}));
  WICK_TRY(render_connector(ctx, reply));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ConnectorForget& c) {
  WICK_ASSIGN(std::string id, resolve_connector(ctx, c.connector));
  WICK_TRY(
      ApiClient(ctx.client).call(ApiRequest(HttpMethod::Delete, std::string(connector_path(id))), ConfirmedWrite{}));
  // Whatever the server answered, JSON mode says only that it is done.
  return print_done(ctx, nullptr, "forgot " + c.connector);
}

Result<int> run_one(const CommandContext& ctx, const ConnectorWorkloads&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, "/api/v1/workloads", workload_headers(), workload_row));
  return 0;
}

}  // namespace

// The names declared here must equal the strings compared in read_connector_command, and the
// positional must stay "connector", the key read_connector asks for.
void augment_connector_command(CommandDef& command) {
  command.subcommand(CommandDef("list", "Connectors with their state").with_effect(CommandEffect::RemoteRead));
  command.subcommand(
      CommandDef("show", "A connector (`<cluster>/<namespace>` or id): workloads, pods, conditions, instances")
          .with_effect(CommandEffect::RemoteRead)
          .arg(ArgDef::positional("connector")));
  command.subcommand(CommandDef("forget", "Forget a connector with the instances it enrolled")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("connector")));
  command.subcommand(CommandDef("workloads", "Workload objects and what their connectors applied")
                         .with_effect(CommandEffect::RemoteRead));
}

Result<std::any> read_connector_command(const Matches& matches) {
  const std::string* name = matches.subcommand_name();
  if (!name) return missing_subcommand();
  // Dereferenced unchecked: this relies on sub-matches being present whenever a subcommand name
  // is.
  const Matches& sub = *matches.subcommand_matches();
  if (*name == "list") return std::any(ConnectorCommand(ConnectorList{}));
  if (*name == "show") {
    WICK_ASSIGN(std::string connector, read_connector(sub));
    return std::any(ConnectorCommand(ConnectorShow{std::move(connector)}));
  }
  if (*name == "forget") {
    WICK_ASSIGN(std::string connector, read_connector(sub));
    return std::any(ConnectorCommand(ConnectorForget{std::move(connector)}));
  }
  if (*name == "workloads") return std::any(ConnectorCommand(ConnectorWorkloads{}));
  // Also reached by a subcommand that is declared above but given no branch here.
  return unrecognized_subcommand(*name);
}

Result<std::string> resolve_connector(const CommandContext& ctx, std::string_view reference) {
  if (reference.find('/') == std::string_view::npos) return std::string(reference);
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(kConnectors), ListingRead{}));
  const Json& items = member_or_null(reply, "items");
  if (!items.is_array()) return no_connector(reference);
  for (const Json& item : items) {
    const Json& name = member_or_null(item, "name");
    // The type test must come before get_ref, which needs a value that holds a string. Items with
    // another kind of name are passed over.
    if (!name.is_string() || name.get_ref<const std::string&>() != reference) continue;
    const std::string* id = id_text(item);
    // The first item of that name decides: if its id is unusable the lookup fails, and a later
    // item of the same name is not tried.
    if (id == nullptr) return no_connector(reference);
    return *id;
  }
  return no_connector(reference);
}

Result<int> run_connector_command(const CommandContext& ctx, const std::any& command) {
  // The any must hold exactly a ConnectorCommand, not one of its alternatives, or any_cast throws.
  // A new alternative does not compile until it has a run_one.
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const ConnectorCommand&>(command));
}

}  // namespace wick
