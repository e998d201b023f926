/*
 * Declares, parses and runs the `connection` subcommands against the server's connections API.
 * augment_connection_command sets up the grammar, read_connection_command turns the matches into
 * one ConnectionCommand record inside a std::any, and run_connection_command takes it out and lets
 * overload resolution choose the run_one for that record. The record carries all the parsed
 * arguments from reading to running. Subcommand names and argument ids are plain strings that the
 * grammar and the readers both spell out, so a change to one side needs the same change on the
 * other.
 */
#include "commands/connection/connection_family.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/resource_paths.h"
#include "commands/connection/connection_render.h"
#include "commands/connection/shared/connection_run_text.h"
#include "commands/connection/shared/render_created_id.h"
#include "commands/connection/shared/run_held.h"
#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/framework/listing_fetch.h"
#include "commands/framework/wait_operation.h"
#include "commands/framework/written_reply.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "grammar/usage_error.h"
#include "output/byte_stream.h"
#include "output/cell_text.h"
#include "output/print.h"

namespace wick {
namespace {

// The path of the whole collection, for listing and creating; a single connection's path comes
// from connection_path.
constexpr std::string_view kConnections = "/api/v1/connections";

// The run is text from the command line, so it is encoded as one path segment before it is joined
// to the rest.
std::string run_path(const std::string& connection, const std::string& run) {
  return connection_path(connection) + "/runs/" + encode_path_segment(run);
}

// The run may be null: `connection run` passes null when the listing holds no run, so both ways of
// printing have to cope with it.
Status print_run(const CommandContext& ctx, const Json& run) {
  if (ctx.json) return print_json(ctx, run);
  return print_outside_text(ctx, format_connection_run(run));
}

// A listing of a great many connections is printed as it is read, never
// held whole.
Result<int> run_one(const CommandContext& ctx, const ConnectionList&) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, kConnections, connection_list_headers(), connection_list_row));
  return 0;
}

Result<int> run_one(const CommandContext& ctx, const ConnectionShow& c) {
  WICK_ASSIGN(Json reply, ApiClient(ctx.client).call(get_request(connection_path(c.connection)), ObjectRead{}));
  WICK_TRY(render_connection(ctx, reply));
  return 0;
}

// The file is read and parsed before the request is made, so a missing file or bad JSON ends the
// command with nothing created. The name in the final line is the one in the server's reply, not
// the one in the file.
Result<int> run_one(const CommandContext& ctx, const ConnectionCreate& c) {
  WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client).call(json_request(HttpMethod::Post, kConnections, body), ConfirmedWrite{}));
  return print_done(ctx, reply.body(), "created connection " + field_text(reply.members(), "name"));
}

// The connection to change is chosen by the argument alone, and the file's content is sent as the
// PATCH body without being checked here. As with create, a file that cannot be read stops the
// command before the request.
Result<int> run_one(const CommandContext& ctx, const ConnectionUpdate& c) {
  WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Patch, connection_path(c.connection), body), ConfirmedWrite{}));
  return print_done(ctx, reply.body(), "updated connection " + field_text(reply.members(), "name"));
}

// The reply's content is not used. print_done gets null as the document, and the line names the
// connection as it was typed.
Result<int> run_one(const CommandContext& ctx, const ConnectionDelete& c) {
  WICK_TRY(ApiClient(ctx.client)
               .call(ApiRequest(HttpMethod::Delete, std::string(connection_path(c.connection))), ConfirmedWrite{}));
  return print_done(ctx, nullptr, "deleted connection " + c.connection);
}

// Goes through the same fetch-and-print helper as the connection listing, so no list of runs is
// built up here.
Result<int> run_one(const CommandContext& ctx, const ConnectionRuns& c) {
  WICK_TRY(fetch_and_print_reply_listing(ctx, connection_path(c.connection) + "/runs", connection_run_headers(),
                                         connection_run_row));
  return 0;
}

// Starts a run, follows its operation to the end, then shows the
// connection's newest run. A failed operation or a held run is no error:
// the run is printed and the status says it needs attention.
Result<int> run_one(const CommandContext& ctx, const ConnectionRun& c) {
  ApiClient api(ctx.client);
  const std::string path = connection_path(c.connection);
  WICK_ASSIGN(Json started, api.call(json_request(HttpMethod::Post, path + "/run", Json::object()), ObjectRead{}));
  // Without waiting, the outcome is not known yet: the command shows what was started and ends
  // with 0, and status 3 cannot occur.
  if (ctx.no_wait) {
    WICK_TRY(render_created_id(ctx, started));
    return 0;
  }
  // The wait has to come before the listing. Asked for earlier, the newest run could still be
  // unfinished or be one from before this start.
  WICK_ASSIGN(Json operation, wait_operation(ctx, started));
  // One item is enough because the listing is taken to be newest first; with another order this
  // would show the wrong run.
  WICK_ASSIGN(Json runs, api.call(get_request(path + "/runs?limit=1"), ListingRead{}));
  const Json& items = member_or_null(runs, "items");
  // The array check guards the index below: a reply with no items, or with items of another type,
  // is treated as no run and shown as null.
  const bool found = items.is_array() && !items.empty();
  const Json newest = found ? items[0] : Json();
  WICK_TRY(print_run(ctx, newest));
  // Tested after printing, so the run is shown even when the operation failed, and before the
  // check for an empty listing, so a failed operation gives 3 even when there is no run.
  if (is_text(member_or_null(operation, "state"), "failed")) return 3;
  // A connection without runs holds none back; a run that is there is read
  // whole, whatever it is.
  if (!found) return 0;
  // Reading the run can itself fail. The run has been printed by then, and the error is returned
  // in place of a status.
  WICK_ASSIGN(const bool held, run_is_held(newest));
  return held ? 3 : 0;
}

// The held run is applied once the server accepts the request, whatever
// body comes with it: a reply that gives no run shows as a run of "-".
Result<int> run_one(const CommandContext& ctx, const ConnectionApply& c) {
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, run_path(c.connection, c.run) + "/apply", Json::object()),
                        ConfirmedWrite{}));
  // JSON output prints the reply's body, while the text form is built from its members.
  WICK_TRY(print_run(ctx, ctx.json ? reply.body() : reply.members()));
  return 0;
}

// The line names the run from the argument, so it does not depend on what the reply contains.
Result<int> run_one(const CommandContext& ctx, const ConnectionDiscard& c) {
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, run_path(c.connection, c.run) + "/discard", Json::object()),
                        ConfirmedWrite{}));
  return print_done(ctx, reply.body(), "discarded run " + c.run);
}

// The Grafana Cloud link. All the work with the stack is the server's:
// each subcommand sends one request and shows the reply.

Result<int> run_one(const CommandContext& ctx, const ConnectionCloudSetup& c) {
  WICK_ASSIGN(
      Json reply,
      ApiClient(ctx.client).call(get_request(connection_path(c.connection) + "/grafana-cloud"), DocumentRead{}));
  WICK_TRY(render_document(ctx, reply));
  return 0;
}

// Standard input is read whatever it is connected to, without a prompt;
// every failure reads the same, without its cause.
Result<Json> read_discover_input(const CommandContext& ctx, const std::string& file) {
  // Only the exact text "-" means standard input. Any other name goes through command_file_path,
  // and its read error is returned unchanged.
  if (file != "-") return read_json_file(command_file_path(ctx, file).string());
  auto text = read_standard_input(ctx.stdin);
  // Failed reads and unparsable text both become an empty optional, which gives them the same
  // message.
  std::optional<Json> document = text ? parse_json(*text) : std::nullopt;
  if (!document) return Error("expected Cloud discovery JSON on stdin");
  return std::move(*document);
}

Result<int> run_one(const CommandContext& ctx, const ConnectionCloudDiscover& c) {
  // The input is read in full first, so bad JSON ends the command before any request.
  WICK_ASSIGN(Json document, read_discover_input(ctx, c.file));
  // A preview the server answered is shown as it reads: no body is null,
  // a text that is not JSON a JSON string.
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, "/api/v1/connections/grafana-cloud/discover", document),
                        ConfirmedWrite{}));
  WICK_TRY(render_document(ctx, reply.body()));
  return 0;
}

// The action is sent as given. The grammar limits it to check, renew or disconnect, so a new
// action has to be added there, not here.
Result<int> run_one(const CommandContext& ctx, const ConnectionCloudManage& c) {
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, connection_path(c.connection) + "/grafana-cloud/manage",
                                     Json{{"action", c.action}}),
                        ConfirmedWrite{}));
  return print_done(ctx, reply.body(), c.action + ": done");
}

// KEY=VALUE split at the first '='; a later key wins.
Result<Json> export_labels(const std::vector<std::string>& labels) {
  // An explicit object makes a command without labels send {} rather than null.
  Json object = Json::object();
  for (const std::string& label : labels) {
    // For "env=a=b" the key is "env" and the value "a=b". "env=" gives an empty value and "=a" an
    // empty key; only a label with no '=' at all is refused.
    const std::size_t eq = label.find('=');
    if (eq == std::string::npos) return usage_error("--label " + label + ": expected KEY=VALUE");
    object[label.substr(0, eq)] = label.substr(eq + 1);
  }
  return object;
}

// Builds the closing line from the reply: the step "writer" names the secret, and any other or
// missing step names the route. The export goes one step per call, which is why the line asks for
// another run after the merge.
std::string drafted_line(const Json& reply) {
  const Json& step = member_or_null(reply, "step");
  const std::string drafted = step.is_string() && step.get<std::string>() == "writer"
                                  ? "writer Secret " + field_text(reply, "secret")
                                  : "Route " + field_text(reply, "route");
  return "drafted the " + drafted + " in change set " + field_text(reply, "change_set_id") +
         "; merge it, then run cloud-export again for the next step";
}

Result<int> run_one(const CommandContext& ctx, const ConnectionCloudExport& c) {
  // The labels first: a bad one fails before any request.
  WICK_ASSIGN(Json labels, export_labels(c.labels));
  // For `cloud-export c1 team/app logs --label env=prod` the body has layer_path "team/app",
  // signal "logs", labels {"env":"prod"} and min_assurance "low" from the grammar's default. The
  // connection c1 is only in the path, not in the body.
  const Json body = {{"change_set_id", string_or_null(c.change_set)},
                     {"inputs", string_array(c.inputs)},
                     {"labels", std::move(labels)},
                     {"layer_path", c.layer_path},
                     {"measurements", string_array(c.measurements)},
                     {"min_assurance", c.min_assurance},
                     {"signal", c.signal}};
  WICK_ASSIGN(WriteReply reply,
              ApiClient(ctx.client)
                  .call(json_request(HttpMethod::Post, connection_path(c.connection) + "/grafana-cloud/export", body),
                        ConfirmedWrite{}));
  return print_done(ctx, reply.body(), drafted_line(reply.members()));
}

// Puts the connection first among the positionals; whatever the caller chains on comes after it,
// as in `update CONNECTION FILE`.
CommandDef on_connection(const char* name, const char* about) {
  return CommandDef(name, about).arg(ArgDef::positional("connection"));
}

// Adds the run behind the connection, giving `apply CONNECTION RUN`.
CommandDef on_run(const char* name, const char* about) {
  return on_connection(name, about).arg(ArgDef::positional("run"));
}

// A record of the subcommands that take the connection alone.
template <typename Record>
Result<ConnectionCommand> read_on_connection(const Matches& m) {
  // The braces below fill the record's first field, so a Record used here must have the connection
  // in that place.
  WICK_ASSIGN(std::string connection, required_value(m, "connection"));
  return ConnectionCommand(Record{std::move(connection)});
}

// Fills the record by position: connection first, run second. Both are strings, so swapping the
// fields in a record would still compile and would send each value in the other's place in the
// path.
template <typename Record>
Result<ConnectionCommand> read_on_run(const Matches& m) {
  WICK_ASSIGN(std::string connection, required_value(m, "connection"));
  WICK_ASSIGN(std::string run, required_value(m, "run"));
  return ConnectionCommand(Record{std::move(connection), std::move(run)});
}

// The three positionals are required and a missing one ends the reading with an error; the options
// may be absent.
Result<ConnectionCommand> read_cloud_export(const Matches& m) {
  ConnectionCloudExport c;
  WICK_ASSIGN(c.connection, required_value(m, "connection"));
  WICK_ASSIGN(c.layer_path, required_value(m, "layer_path"));
  WICK_ASSIGN(c.signal, required_value(m, "signal"));
  c.change_set = m.get_one("change_set");
  c.measurements = m.get_many("measurements");
  c.inputs = m.get_many("inputs");
  c.labels = m.get_many("labels");
  // Without a value, the record keeps the one it was built with.
  if (auto assurance = m.get_one("min_assurance")) c.min_assurance = *assurance;
  return ConnectionCommand(std::move(c));
}

// Maps a subcommand name to its record. A subcommand declared in the grammar but not listed here
// parses and then ends in the error on the last line, so a new one needs a branch here, a record
// and a run_one.
Result<ConnectionCommand> read_subcommand(const std::string& name, const Matches& m) {
  if (name == "list") return ConnectionCommand(ConnectionList{});
  if (name == "show") return read_on_connection<ConnectionShow>(m);
  if (name == "create") {
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return ConnectionCommand(ConnectionCreate{std::move(file)});
  }
  if (name == "update") {
    WICK_ASSIGN(std::string connection, required_value(m, "connection"));
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return ConnectionCommand(ConnectionUpdate{std::move(connection), std::move(file)});
  }
  if (name == "delete") return read_on_connection<ConnectionDelete>(m);
  if (name == "runs") return read_on_connection<ConnectionRuns>(m);
  if (name == "run") return read_on_connection<ConnectionRun>(m);
  if (name == "apply") return read_on_run<ConnectionApply>(m);
  if (name == "discard") return read_on_run<ConnectionDiscard>(m);
  if (name == "cloud-setup") return read_on_connection<ConnectionCloudSetup>(m);
  if (name == "cloud-discover") {
    WICK_ASSIGN(std::string file, required_value(m, "file"));
    return ConnectionCommand(ConnectionCloudDiscover{std::move(file)});
  }
  if (name == "cloud-manage") {
    WICK_ASSIGN(std::string connection, required_value(m, "connection"));
    WICK_ASSIGN(std::string action, required_value(m, "action"));
    return ConnectionCommand(ConnectionCloudManage{std::move(connection), std::move(action)});
  }
  if (name == "cloud-export") return read_cloud_export(m);
  return unrecognized_subcommand(name);
}

}  // namespace

// The ids given to ArgDef are the keys the readers look up. with_long changes only the flag the
// user types: the id "labels" is filled by --label, and read_cloud_export still asks for "labels".
// Subcommands that send only GET requests are marked RemoteRead and the others RemoteWrite.
void augment_connection_command(CommandDef& command) {
  command.subcommand(
      CommandDef("list", "Connections with their last and held runs").with_effect(CommandEffect::RemoteRead));
  command.subcommand(on_connection("show", "One connection").with_effect(CommandEffect::RemoteRead));
  command.subcommand(
      CommandDef("create", "Create a connection from a JSON file (name, kind, config, credential, label_keys, limits)")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::positional("file").path()));
  command.subcommand(
      on_connection("update", "Update a connection from a JSON file (config, credential, label_keys, limits, enabled)")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::positional("file").path()));
  command.subcommand(
      on_connection("delete", "Delete a connection with the labels it wrote").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(on_connection("runs", "Runs, newest first").with_effect(CommandEffect::RemoteRead));
  // Marked as a write because it starts a run on the server, even though what it prints at the end
  // is only read.
  command.subcommand(on_connection("run", "Run a pulled connection now (directory: a team sync) and wait for it")
                         .with_effect(CommandEffect::RemoteWrite));
  command.subcommand(on_run("apply", "Apply a held run").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(on_run("discard", "Discard a held run").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(
      on_connection("cloud-setup",
                    "Inspect a linked Grafana Cloud stack and the provider resources it owns (tenant admin)")
          .with_effect(CommandEffect::RemoteRead));
  // The file is not marked as a path, unlike in create and update, because it may also be "-" for
  // standard input.
  command.subcommand(
      CommandDef("cloud-discover", "Preview discovered endpoints with a management CAP JSON request (use - for stdin)")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::positional("file")));
  // one_of is the only check on the action, since the runner passes it on as it is.
  command.subcommand(on_connection("cloud-manage", "Check, renew or disconnect the connection's management credential")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("action").one_of({"check", "renew", "disconnect"})));
  // The order of the positionals is what the user types: connection, layer path, signal. Both
  // one_of lists limit values that are copied into the request body unchanged.
  command.subcommand(
      on_connection("cloud-export",
                    "Draft the next step of sending a Layer's data to the stack: its writer Secret, then its Route")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::positional("layer_path"))
          .arg(ArgDef::positional("signal").one_of({"metrics", "logs"}))
          .arg(ArgDef::option("change_set").with_help("Add to this draft change set instead of a new one"))
          .arg(ArgDef::option("measurements")
                   .with_long("measurement")
                   .repeated()
                   .with_help("Telegraf: export only this measurement (repeatable)"))
          .arg(ArgDef::option("inputs").with_long("input").repeated().with_help(
              "Vector: a component output the sink reads (repeatable)"))
          .arg(ArgDef::option("labels").with_long("label").repeated().with_help(
              "Vector logs: a static stream label KEY=VALUE (repeatable)"))
          .arg(ArgDef::option("min_assurance").one_of({"low", "high"}).with_default("low")));
}

// The std::any has to hold exactly a ConnectionCommand, not one of its single records, because the
// runner casts back to that type.
Result<std::any> read_connection_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  WICK_ASSIGN(ConnectionCommand c, read_subcommand(sub.name, *sub.matches));
  return std::any(std::move(c));
}

// The cast throws std::bad_any_cast if args holds any other type, so args must come from
// read_connection_command. std::visit needs a run_one for every record in the variant, so a record
// added without one fails to compile.
Result<int> run_connection_command(const CommandContext& ctx, const std::any& args) {
  return std::visit([&](const auto& c) { return run_one(ctx, c); }, std::any_cast<const ConnectionCommand&>(args));
}

}  // namespace wick
