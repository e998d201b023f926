/*
 * Declares the options of `telegraf-parse`, packs the matches into a TelegrafParseArgs inside a
 * std::any, and runs it. A run settles the version, reads the config and the samples, fetches the
 * module, and hands everything to the plug-in task. The response is summarised once, and that
 * summary feeds both the printed output and the exit status. An error at one step ends the run, so
 * the order of the steps decides which error the user sees.
 */
#include "commands/telegraf_parse/telegraf_parse_family.h"

#include <cstdint>

#include "commands/framework/arg_files.h"
#include "commands/framework/chosen_subcommand.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/telegraf_parse/shared/module_download.h"
#include "commands/telegraf_parse/telegraf_parse_render.h"
#include "core/base64.h"
#include "core/json.h"
#include "core/path_file_name.h"
#include "core/unicode.h"
#include "grammar/command_def.h"
#include "grammar/matches.h"
#include "output/print.h"
#include "plugin/cache_file.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

Result<std::vector<Sample>> read_samples(const CommandContext& ctx, const std::vector<std::string>& paths) {
  std::vector<Sample> samples;
  for (const std::string& typed : paths) {
    WICK_ASSIGN(std::string bytes, read_command_file(ctx, typed));
    // The sample goes by its last path part, so `logs/a.json` is shown as `a.json`. Its bytes are
    // base64 encoded because a sample can be binary, as Parquet is.
    samples.push_back(Sample{lossy_utf8(path_file_name(typed).value_or("")), base64_encode(bytes)});
  }
  return samples;
}

Result<int> run_one(const CommandContext& ctx, const TelegrafParseArgs& args) {
  // Comes before the file reads: when no version can be found, that error is reported even if the
  // config is missing too.
  WICK_ASSIGN(const std::string version, chosen_version(ctx, args.version, "telegraf"));
  const std::string config_path = command_file_path(ctx, args.config).string();
  WICK_ASSIGN(std::string config, read_text_file(config_path));
  // Read before the module is fetched, so an unreadable sample costs no download.
  WICK_ASSIGN(std::vector<Sample> samples, read_samples(ctx, args.samples));
  // Parquet has a component of its own; every other parser name, known or not, asks for `parsers`.
  const std::string component = args.parser == "parquet" ? "parsers-parquet" : "parsers";
  WICK_ASSIGN(std::string module, fetch_wasm_module(ctx, "telegraf", version, component));
  const auto compiled = ctx.cache_dir / "wasm" / "compiled";
  WICK_TRY(ensure_cache_dir(ctx.cache_dir, std::filesystem::path("wasm") / "compiled"));
  TelegrafParseRequest request;
  request.parser = args.parser;
  request.config_toml = std::move(config);
  request.metric_name = args.metric_name;
  request.default_time = args.time;
  request.samples = std::move(samples);
  WICK_ASSIGN(TelegrafParseResponse response, telegraf_parse_task(compiled, module_code(module), std::move(request)));
  const Json summary = summarize_parsed_metrics(response.results);
  // A sample that fails to parse is part of a normal answer: the output is still printed in full,
  // and 3 sets it apart from the 1 of a failed run.
  const int status = int64_or_zero(summary["errors"]) > 0 ? 3 : 0;
  if (ctx.json) {
    WICK_TRY(print_text(ctx, telegraf_response_json_text(response, Json{{"summary", summary}})));
  } else {
    // The module's answer (errors, metrics) is shown escaped, as server text is.
    WICK_TRY(print_outside_text(ctx, telegraf_parse_text(response, summary)));
  }
  return status;
}

}  // namespace

void augment_telegraf_parse_command(CommandDef& command) {
  command.with_effect(CommandEffect::LocalRead);
  command
      .arg(ArgDef::option("version").with_help(
          "Telegraf version (default: the most common among the tenant's Telegraf agents)"))
      .arg(ArgDef::option("parser").make_required().with_help("Parser (data_format), e.g. json_v2"))
      .arg(ArgDef::option("config").path().make_required().with_help("Parser config (TOML)"))
      .arg(ArgDef::option("metric_name"))
      .arg(ArgDef::option("time").with_help("Time for metrics without a timestamp (RFC 3339)"))
      .arg(ArgDef::positional("samples").repeated().path());
}

Result<std::any> read_telegraf_parse_command(const Matches& m) {
  TelegrafParseArgs args;
  args.version = m.get_one("version");
  WICK_ASSIGN(args.parser, required_value(m, "parser"));
  WICK_ASSIGN(args.config, required_value(m, "config"));
  args.metric_name = m.get_one("metric_name");
  args.time = m.get_one("time");
  args.samples = m.get_many("samples");
  return std::any(std::move(args));
}

Result<int> run_telegraf_parse_command(const CommandContext& ctx, const std::any& args) {
  // The cast throws std::bad_any_cast unless the std::any holds the record made by
  // read_telegraf_parse_command.
  return run_one(ctx, std::any_cast<const TelegrafParseArgs&>(args));
}

}  // namespace wick
