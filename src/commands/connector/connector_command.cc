/*
 * Declares the connector subcommands, turns parsed arguments into a command value and runs that
 * value against the API. A connector can be given by id or by a name with a slash in it; a name is
 * first looked up in the connector list, and the id found goes into the request path. A failed
 * lookup or request ends the command before anything further is sent or printed.
 */
#include "commands/connector/connector_command.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/usage_error.h"
#include "commands/connector/connector_renderers.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

constexpr std::string_view kConnectors = "/api/v1/connectors";

Result<std::string> read_connector(const Matches& m) {
  auto value = m.get_one("connector");
  if (!value) return missing_value("connector");
  return *value;
}

// Made a usage error so that an unknown name ends the program with status 2.
Error no_connector(std::string_view reference) { return usage_error("no connector " + std::string(reference)); }

}  // namespace

void augment_connector_commands(CommandDef& command) {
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

Result<ConnectorCommand> connector_command_from_matches(const Matches& matches) {
  const std::string* name = matches.subcommand_name();
  if (!name) return missing_subcommand();
  const Matches& sub = *matches.subcommand_matches();
  if (*name == "list") return ConnectorCommand(ConnectorList{});
  if (*name == "show") {
    WICK_ASSIGN(std::string connector, read_connector(sub));
    return ConnectorCommand(ConnectorShow{std::move(connector)});
  }
  if (*name == "forget") {
    WICK_ASSIGN(std::string connector, read_connector(sub));
    return ConnectorCommand(ConnectorForget{std::move(connector)});
  }
  if (*name == "workloads") return ConnectorCommand(ConnectorWorkloads{});
  // A subcommand added to augment_connector_commands needs a branch above as well, or it ends in
  // this error.
  return unrecognized_subcommand(*name);
}

Result<std::string> resolve_connector(const CommandContext& ctx, std::string_view reference) {
  // The slash decides: "eu/ops" is looked up, while "c 1" is returned unchanged, with no request
  // and no check that it exists.
  if (reference.find('/') == std::string_view::npos) return std::string(reference);
  // One request is made and no cursor is followed, so a name beyond the first page counts as not
  // found.
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).get_json(kConnectors));
  const Json& items = member_or_null(reply, "items");
  if (!items.is_array()) return no_connector(reference);
  for (const Json& item : items) {
    const Json& name = member_or_null(item, "name");
    // The match is exact, including letter case. Items whose name is not text are skipped, not
    // treated as an error.
    if (!name.is_string() || name.get_ref<const std::string&>() != reference) continue;
    const Json& id = member_or_null(item, "id");
    // The first item with the name settles the result: without a text id the search fails here and
    // does not try a later item of the same name.
    if (!id.is_string()) return no_connector(reference);
    return id.get<std::string>();
  }
  return no_connector(reference);
}

Result<int> run_connector_command(const CommandContext& ctx, const ConnectorCommand& command) {
  const ApiClient client(ctx.client);
  if (std::holds_alternative<ConnectorList>(command)) {
    WICK_ASSIGN(Json reply, client.get_json(kConnectors));
    WICK_TRY(render_connectors(ctx, reply));
  } else if (const auto* show = std::get_if<ConnectorShow>(&command)) {
    WICK_ASSIGN(std::string id, resolve_connector(ctx, show->connector));
    // Encoding keeps the id a single path segment; "c 1" is requested as /api/v1/connectors/c%201.
    WICK_ASSIGN(Json reply, client.get_json(std::string(kConnectors) + "/" + encode_path_segment(id)));
    WICK_TRY(render_connector(ctx, reply));
  } else if (const auto* forget = std::get_if<ConnectorForget>(&command)) {
    WICK_ASSIGN(std::string id, resolve_connector(ctx, forget->connector));
    // The reply's content is dropped, as success is all that counts; what gets printed below does
    // not depend on it.
    WICK_TRY(client.delete_json(std::string(kConnectors) + "/" + encode_path_segment(id)));
    if (ctx.json) {
      WICK_TRY(print_json(ctx, Json{{"ok", true}}));
    } else {
      // Confirms with the reference as typed, not the id it was resolved to.
      WICK_TRY(print_line(ctx, "forgot " + forget->connector));
    }
  } else {
    // Workloads is handled without a test for its type, so a new command alternative would land
    // here until it gets a branch of its own above.
    WICK_ASSIGN(Json reply, client.get_json("/api/v1/workloads"));
    WICK_TRY(render_workloads(ctx, reply));
  }
  return 0;
}

}  // namespace wick
