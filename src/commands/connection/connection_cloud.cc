// The Grafana Cloud link subcommands. All the work with the stack is the
// server's: each sends one request and shows the reply.
#include <string>

#include "api/api_client.h"
#include "api/resource_paths.h"
#include "api/usage_error.h"
#include "commands/arg_files.h"
#include "commands/command_file.h"
#include "commands/connection/connection_command.h"
#include "commands/render_connections.h"
#include "core/json.h"
#include "output/byte_stream.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

using Kind = ConnectionCommand::Kind;

// Standard input is read whatever it is connected to, without a prompt;
// every failure reads the same, without its cause.
Result<Json> read_discover_input(const CommandContext& ctx, const std::string& file) {
  // Only the exact text "-" selects standard input. For a file on disk the error of read_json_file
  // is passed on as it is.
  if (file != "-") return read_json_file(command_file_path(ctx, file).string());
  auto text = read_to_end(ctx.stdin);
  // A failed read and text that does not parse both end as an empty optional, so the one check
  // below covers both.
  std::optional<Json> document = text ? parse_json(*text) : std::nullopt;
  if (!document) return Error("expected Cloud discovery JSON on stdin");
  return std::move(*document);
}

// KEY=VALUE split at the first '='; a later key wins.
Result<Json> export_labels(const std::vector<std::string>& labels) {
  Json object = Json::object();
  for (const std::string& label : labels) {
    // "a=b=c" gives the key "a" and the value "b=c". "k=" gives an empty value, and "=v" is
    // accepted with an empty key.
    const std::size_t eq = label.find('=');
    if (eq == std::string::npos) return usage_error("--label " + label + ": expected KEY=VALUE");
    object[label.substr(0, eq)] = label.substr(eq + 1);
  }
  return object;
}

// Starting from an explicit array keeps an empty list as [] in the request; a default Json would
// be sent as null.
Json text_array(const std::vector<std::string>& texts) {
  Json array = Json::array();
  for (const std::string& text : texts) array.push_back(text);
  return array;
}

// Only the step "writer" reads as a Secret. Any other step, or none, is reported as a Route.
std::string drafted_line(const Json& reply) {
  const Json& step = member_or_null(reply, "step");
  const std::string drafted = step.is_string() && step.get<std::string>() == "writer"
                                  ? "writer Secret " + field_text(reply, "secret")
                                  : "Route " + field_text(reply, "route");
  return "drafted the " + drafted + " in change set " + field_text(reply, "change_set_id") +
         "; merge it, then run cloud-export again for the next step";
}

Result<int> cloud_export(const CommandContext& ctx, const ConnectionCommand& c) {
  // The labels first: a bad one fails before any request.
  WICK_ASSIGN(Json labels, export_labels(c.labels));
  // Every key is sent whether or not its option was given: without a change set, change_set_id is
  // null rather than left out.
  const Json body = {{"change_set_id", c.change_set ? Json(*c.change_set) : Json(nullptr)},
                     {"inputs", text_array(c.inputs)},
                     {"labels", std::move(labels)},
                     {"layer_path", c.layer_path},
                     {"measurements", text_array(c.measurements)},
                     {"min_assurance", c.min_assurance},
                     {"signal", c.signal}};
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).post_json(connection_path(c.connection) + "/grafana-cloud/export", body));
  return print_done(ctx, reply, drafted_line(reply));
}

}  // namespace

// Picks the request by kind and returns status 0 after rendering, or what print_done gives. A
// failed request or a failed render returns early with its error.
Result<int> run_cloud_command(const CommandContext& ctx, const ConnectionCommand& c) {
  ApiClient api(ctx.client);
  switch (c.kind) {
    case Kind::CloudSetup: {
      WICK_ASSIGN(Json reply, api.get_json(connection_path(c.connection) + "/grafana-cloud"));
      WICK_TRY(render_document(ctx, reply));
      return 0;
    }
    case Kind::CloudDiscover: {
      WICK_ASSIGN(Json document, read_discover_input(ctx, c.file));
      WICK_ASSIGN(Json reply, api.post_json("/api/v1/connections/grafana-cloud/discover", document));
      WICK_TRY(render_document(ctx, reply));
      return 0;
    }
    case Kind::CloudManage: {
      WICK_ASSIGN(Json reply, api.post_json(connection_path(c.connection) + "/grafana-cloud/manage",
                                            Json{{"action", c.action}}));
      return print_done(ctx, reply, c.action + ": done");
    }
    case Kind::CloudExport:
      return cloud_export(ctx, c);
    default:
      break;
  }
  // Reached for the kinds the switch does not name, such as List or Run, so a record sent here by
  // mistake ends in an error without a request.
  return Error("not a Grafana Cloud subcommand");
}

}  // namespace wick
