/*
 * Runs a VRL program over event files in a downloaded WebAssembly module and reports the outcome
 * as an exit status. The parsed options travel as a VectorVrlArgs record inside a std::any to
 * run_one. There the version is settled, the local inputs are read, the module is fetched and the
 * task is run, in that order. The answer is printed before the status is returned, so a failed run
 * still shows its results.
 */
#include "commands/vector_vrl/vector_vrl_family.h"

#include <cstdint>

#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/telegraf_parse/shared/module_download.h"
#include "commands/vector_vrl/vector_vrl_render.h"
#include "commands/vector_vrl/vrl_inputs.h"
#include "core/json.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "output/print.h"
#include "plugin/cache_file.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

Result<int> run_one(const CommandContext& ctx, const VectorVrlArgs& args) {
  WICK_ASSIGN(const std::string version, chosen_version(ctx, args.version, "vector"));
  // Reading the inputs ahead of the fetch lets a bad event file or table fail without a download.
  WICK_ASSIGN(VrlRequest request, read_vrl_request(ctx, args));
  WICK_ASSIGN(std::string module, fetch_wasm_module(ctx, "vector", version, "vrl"));
  const auto compiled = ctx.cache_dir / "wasm" / "compiled";
  // The directory is given as the cache root and the part below it, which together must name the
  // same place as `compiled`, the path handed to the task.
  WICK_TRY(ensure_cache_dir(ctx.cache_dir, std::filesystem::path("wasm") / "compiled"));
  WICK_ASSIGN(VrlResponse response, vrl_run_task(compiled, module_code(module), std::move(request)));
  // A program that did not compile fails even with no results. A dropped event alone does not: of
  // three events, one dropped and one with an error, it is the error that gives 3.
  bool failed = !response.compiled;
  for (const VrlResult& result : response.results) failed = failed || result.error.has_value();
  if (ctx.json) {
    WICK_TRY(print_text(ctx, vrl_response_json_text(response)));
  } else {
    // The module's answer (errors, diagnostics) is shown escaped, as server
    // text is.
    WICK_TRY(print_outside_text(ctx, vector_vrl_text(response)));
  }
  return failed ? 3 : 0;
}

}  // namespace

void augment_vector_vrl_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  // The repeated table option has the id `tables` but is typed as --table; read_vector_vrl_command
  // must ask for the id.
  command
      .arg(ArgDef::option("version").with_help(
          "Vector version (default: the most common among the tenant's Vector agents)"))
      .arg(ArgDef::option("program").path().make_required().with_help(
          "The VRL program (the `source` of a remap transform)"))
      .arg(ArgDef::option("time").with_help("What now() returns (RFC 3339; default: the current time)"))
      .arg(ArgDef::option("timezone").with_help("Timezone for functions taking one (IANA name; default UTC)"))
      .arg(ArgDef::option("tables")
               .with_long("table")
               .with_value_name("NAME=FILE")
               .repeated()
               .with_help("An enrichment table NAME=FILE: a JSON array of row objects, or CSV with a header line "
                          "(repeatable)"))
      .arg(ArgDef::positional("events").repeated().path().with_help(
          "Event files: a JSON array, one JSON value, or JSON lines"));
}

Result<std::any> read_vector_vrl_command(const Matches& m) {
  VectorVrlArgs args;
  // Absent options stay nullopt in the record; for the version, chosen_version then settles the
  // default.
  args.version = m.get_one("version");
  WICK_ASSIGN(args.program, required_value(m, "program"));
  args.time = m.get_one("time");
  args.timezone = m.get_one("timezone");
  args.tables = m.get_many("tables");
  args.events = m.get_many("events");
  return std::any(std::move(args));
}

Result<int> run_vector_vrl_command(const CommandContext& ctx, const std::any& args) {
  return run_one(ctx, std::any_cast<const VectorVrlArgs&>(args));
}

}  // namespace wick
