#include "commands/connection/connection_family.h"

#include <string>

#include "api/api_client.h"
#include "api/path_segment.h"
#include "api/resource_paths.h"
#include "commands/arg_files.h"
#include "commands/chosen_subcommand.h"
#include "commands/command_file.h"
#include "commands/connection/connection_command.h"
#include "commands/connection_run_text.h"
#include "commands/render_connections.h"
#include "commands/wait_operation.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "grammar/reader_errors.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/print.h"

namespace wick {
namespace {

using Kind = ConnectionCommand::Kind;

constexpr std::string_view kConnections = "/api/v1/connections";

std::string run_path(const ConnectionCommand& c) {
  return connection_path(c.connection) + "/runs/" + encode_path_segment(c.run);
}

// Starts a run, follows its operation to the end, then shows the
// connection's newest run. A failed operation or a held run is no error:
// the run is printed and the status says it needs attention.
Result<int> run_now(const CommandContext& ctx, const ConnectionCommand& c) {
  ApiClient api(ctx.client);
  const std::string path = connection_path(c.connection);
  WICK_ASSIGN(Json started, api.post_json(path + "/run", Json::object()));
  if (ctx.no_wait) {
    WICK_TRY(render_created_id(ctx, started));
    return 0;
  }
  WICK_ASSIGN(Json operation, wait_operation(ctx, started));
  WICK_ASSIGN(Json runs, api.get_json(path + "/runs?limit=1"));
  const Json& items = member_or_null(runs, "items");
  const Json newest = items.is_array() && !items.empty() ? items[0] : Json();
  if (ctx.json) {
    WICK_TRY(print_json(ctx, newest));
  } else {
    WICK_TRY(print_text(ctx, format_connection_run(newest)));
  }
  if (is_text(member_or_null(operation, "state"), "failed")) return 3;
  return is_text(member_or_null(newest, "state"), "held") ? 3 : 0;
}

Result<int> run_body(const CommandContext& ctx, const ConnectionCommand& c) {
  ApiClient api(ctx.client);
  switch (c.kind) {
    case Kind::List: {
      WICK_ASSIGN(Json reply, api.get_json(kConnections));
      WICK_TRY(render_connections(ctx, reply));
      return 0;
    }
    case Kind::Show: {
      WICK_ASSIGN(Json reply, api.get_json(connection_path(c.connection)));
      WICK_TRY(render_connection(ctx, reply));
      return 0;
    }
    case Kind::Create: {
      WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
      WICK_ASSIGN(Json reply, api.post_json(kConnections, body));
      return print_done(ctx, reply, "created connection " + field_text(reply, "name"));
    }
    case Kind::Update: {
      WICK_ASSIGN(Json body, read_json_file(command_file_path(ctx, c.file).string()));
      WICK_ASSIGN(Json reply, api.patch_json(connection_path(c.connection), body));
      return print_done(ctx, reply, "updated connection " + field_text(reply, "name"));
    }
    case Kind::Delete:
      WICK_TRY(api.delete_json(connection_path(c.connection)));
      return print_done(ctx, nullptr, "deleted connection " + c.connection);
    case Kind::Runs: {
      WICK_ASSIGN(Json reply, api.get_json(connection_path(c.connection) + "/runs"));
      WICK_TRY(render_connection_runs(ctx, reply));
      return 0;
    }
    case Kind::Run:
      return run_now(ctx, c);
    case Kind::Apply: {
      WICK_ASSIGN(Json reply, api.post_json(run_path(c) + "/apply", Json::object()));
      if (ctx.json) {
        WICK_TRY(print_json(ctx, reply));
      } else {
        WICK_TRY(print_text(ctx, format_connection_run(reply)));
      }
      return 0;
    }
    case Kind::Discard: {
      WICK_ASSIGN(Json reply, api.post_json(run_path(c) + "/discard", Json::object()));
      return print_done(ctx, reply, "discarded run " + c.run);
    }
    case Kind::CloudSetup:
    case Kind::CloudDiscover:
    case Kind::CloudManage:
    case Kind::CloudExport:
      return run_cloud_command(ctx, c);
  }
  return 0;
}

CommandDef on_connection(const char* name, const char* about) {
  return CommandDef(name, about).arg(ArgDef::positional("connection"));
}

CommandDef on_run(const char* name, const char* about) {
  return on_connection(name, about).arg(ArgDef::positional("run"));
}

void read_export(const Matches& m, ConnectionCommand& c) {
  c.change_set = m.get_one("change_set");
  c.measurements = m.get_many("measurements");
  c.inputs = m.get_many("inputs");
  c.labels = m.get_many("labels");
  if (auto assurance = m.get_one("min_assurance")) c.min_assurance = *assurance;
}

struct SubcommandKind {
  const char* name;
  Kind kind;
};

constexpr SubcommandKind kKinds[] = {
    {"list", Kind::List},          {"show", Kind::Show},
    {"create", Kind::Create},      {"update", Kind::Update},
    {"delete", Kind::Delete},      {"runs", Kind::Runs},
    {"run", Kind::Run},            {"apply", Kind::Apply},
    {"discard", Kind::Discard},    {"cloud-setup", Kind::CloudSetup},
    {"cloud-discover", Kind::CloudDiscover}, {"cloud-manage", Kind::CloudManage},
    {"cloud-export", Kind::CloudExport},
};

}  // namespace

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
  command.subcommand(on_connection("run", "Run a pulled connection now (directory: a team sync) and wait for it")
                         .with_effect(CommandEffect::RemoteWrite));
  command.subcommand(on_run("apply", "Apply a held run").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(on_run("discard", "Discard a held run").with_effect(CommandEffect::RemoteWrite));
  command.subcommand(
      on_connection("cloud-setup",
                    "Inspect a linked Grafana Cloud stack and the provider resources it owns (tenant admin)")
          .with_effect(CommandEffect::RemoteRead));
  command.subcommand(
      CommandDef("cloud-discover", "Preview discovered endpoints with a management CAP JSON request (use - for stdin)")
          .with_effect(CommandEffect::RemoteWrite)
          .arg(ArgDef::positional("file")));
  command.subcommand(on_connection("cloud-manage", "Check, renew or disconnect the connection's management credential")
                         .with_effect(CommandEffect::RemoteWrite)
                         .arg(ArgDef::positional("action").one_of({"check", "renew", "disconnect"})));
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
          .arg(ArgDef::option("inputs")
                   .with_long("input")
                   .repeated()
                   .with_help("Vector: a component output the sink reads (repeatable)"))
          .arg(ArgDef::option("labels")
                   .with_long("label")
                   .repeated()
                   .with_help("Vector logs: a static stream label KEY=VALUE (repeatable)"))
          .arg(ArgDef::option("min_assurance").one_of({"low", "high"}).with_default("low")));
}

Result<std::any> read_connection_command(const Matches& matches) {
  WICK_ASSIGN(ChosenSubcommand sub, chosen_subcommand(matches));
  const Matches& m = *sub.matches;
  ConnectionCommand c;
  const SubcommandKind* found = nullptr;
  for (const SubcommandKind& k : kKinds) {
    if (sub.name == k.name) found = &k;
  }
  if (!found) return unrecognized_subcommand(sub.name);
  c.kind = found->kind;
  if (c.kind != Kind::List && c.kind != Kind::Create && c.kind != Kind::CloudDiscover) {
    WICK_ASSIGN(c.connection, required_value(m, "connection"));
  }
  if (c.kind == Kind::Create || c.kind == Kind::Update || c.kind == Kind::CloudDiscover) {
    WICK_ASSIGN(c.file, required_value(m, "file"));
  }
  if (c.kind == Kind::Apply || c.kind == Kind::Discard) {
    WICK_ASSIGN(c.run, required_value(m, "run"));
  }
  if (c.kind == Kind::CloudManage) {
    WICK_ASSIGN(c.action, required_value(m, "action"));
  }
  if (c.kind == Kind::CloudExport) {
    WICK_ASSIGN(c.layer_path, required_value(m, "layer_path"));
    WICK_ASSIGN(c.signal, required_value(m, "signal"));
    read_export(m, c);
  }
  return std::any(std::move(c));
}

Result<int> run_connection_command(const CommandContext& ctx, const std::any& args) {
  return run_body(ctx, std::any_cast<const ConnectionCommand&>(args));
}

}  // namespace wick
