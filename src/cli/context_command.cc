/*
 * Loads the configuration, then either prints its contexts or makes another one current. Both row
 * builders walk the same map and compare each key with the configuration's `current`, so a current
 * name that no context has just leaves the rows unmarked. The switch checks the name first, then
 * changes and saves the configuration.
 */
#include "cli/context_command.h"

#include "core/json.h"
#include "output/print.h"

namespace wick {
namespace {

bool is_current(const Config& config, const std::string& name) { return config.current == name; }

}  // namespace

std::vector<TableRow> context_table_rows(const Config& config) {
  std::vector<TableRow> rows;
  for (const auto& [name, ctx] : config.contexts) {
    rows.push_back({is_current(config, name) ? "*" : "", name, ctx.server});
  }
  return rows;
}

std::vector<Json> context_json_rows(const Config& config) {
  std::vector<Json> rows;
  for (const auto& [name, ctx] : config.contexts) {
    rows.push_back({{"current", is_current(config, name)}, {"name", name}, {"server", ctx.server}});
  }
  return rows;
}

Status run_context_command(const ContextCommand& command, ProcessIo& io, const Environment& env, bool json) {
  WICK_ASSIGN(Config config, load_config(env.config_path, io.cwd));
  if (command.kind == ContextCommand::Kind::List) {
    if (json) return print_json(*io.stdout, Json(context_json_rows(config)));
    return io.stdout->write_all(format_table({"CURRENT", "NAME", "SERVER"}, context_table_rows(config)));
  }
  // An unknown name ends the run before save_config, so a mistyped one does not replace the
  // current context.
  if (!config.contexts.contains(command.name)) return no_context_error(command.name);
  config.current = command.name;
  WICK_TRY(save_config(config, env, io.cwd));
  return io.stdout->write_all("using context " + command.name + "\n");
}

}  // namespace wick
