/*
 * Turns sample files into metrics by running one Telegraf parser module, then reports what came
 * out. The local files are read before the module is fetched, and both go to the parse task in one
 * request. The results are folded once into a JSON summary, which supplies the closing text lines
 * or the "summary" member of the JSON output and also decides the exit status. The summary and
 * text functions read no files, so they work on any response.
 */
#include "commands/plugin/telegraf_parse.h"

#include <map>
#include <set>

#include "commands/arg_files.h"
#include "commands/command_file.h"
#include "commands/plugin/module_download.h"
#include "core/base64.h"
#include "core/json.h"
#include "core/path_file_name.h"
#include "core/unicode.h"
#include "output/cell_text.h"
#include "output/command_context.h"
#include "output/print.h"
#include "plugin/module_cache.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

// The type of a field value held as its compact text, where a float always
// shows a point or an exponent.
std::string field_type_name(std::string_view value) {
  // The first character is enough because the text is compact JSON without leading space. So 5 is
  // an integer, while 5.0 and 5e3 are floats; an empty value, null or an array ends up as "other".
  const char first = value.empty() ? '\0' : value.front();
  if (first == 't' || first == 'f') return "boolean";
  if (first == '"') return "string";
  if (first == '-' || (first >= '0' && first <= '9')) {
    return value.find_first_of(".eE") == std::string_view::npos ? "integer" : "float";
  }
  return "other";
}

// Samples keep the order of the paths, and the first file that cannot be read ends the whole
// command. The bytes travel as base64 because a sample need not be valid UTF-8. Only the file name
// is kept as label, so a/x.log and b/x.log both show as x.log.
Result<std::vector<Sample>> read_samples(const CommandContext& ctx, const std::vector<std::string>& paths) {
  std::vector<Sample> samples;
  for (const std::string& typed : paths) {
    WICK_ASSIGN(std::string bytes, read_command_file(ctx, typed));
    samples.push_back(Sample{lossy_utf8(path_file_name(typed).value_or("")), base64_encode(bytes)});
  }
  return samples;
}

std::vector<std::uint8_t> as_module(const std::string& bytes) { return {bytes.begin(), bytes.end()}; }

}  // namespace

Json summarize_parsed_metrics(const std::vector<SampleResult>& results) {
  std::int64_t metrics = 0;
  std::int64_t errors = 0;
  std::set<std::string> tag_keys;
  std::map<std::string, std::set<std::string>> field_types;
  for (const SampleResult& result : results) {
    // Counts samples, not messages; metrics parsed from a sample that also has an error still
    // count below.
    if (result.error) ++errors;
    for (const Metric& metric : result.metrics) {
      ++metrics;
      for (const auto& [key, value] : compact_object_members(metric.tags)) tag_keys.insert(key);
      for (const auto& [key, value] : compact_object_members(metric.fields)) {
        // A set keeps each type once per field. If one metric has used=1 and another used=1.5, the
        // set is {float, integer}, and more than one entry marks the conflict.
        field_types[key].insert(field_type_name(value));
      }
    }
  }
  Json field_keys = Json::array();
  Json conflicts = Json::object();
  for (const auto& [key, types] : field_types) {
    field_keys.push_back(key);
    if (types.size() > 1) conflicts[key] = Json(std::vector<std::string>(types.begin(), types.end()));
  }
  return Json{{"metrics", metrics},
              {"tag_keys", std::vector<std::string>(tag_keys.begin(), tag_keys.end())},
              {"field_keys", field_keys},
              {"type_conflicts", conflicts},
              {"errors", errors}};
}

// The summary is read by key without checks, so pass one built by summarize_parsed_metrics.
std::string telegraf_parse_text(const TelegrafParseResponse& response, const Json& summary) {
  std::string text;
  for (const SampleResult& result : response.results) {
    const auto line = [&text](std::string_view mark, std::string_view rest) {
      text += mark;
      text += rest;
      text += '\n';
    };
    line("# ", result.sample);
    text += result.line_protocol;
    // Adds the missing line feed so the next "# " line starts on its own line; empty output adds
    // no blank line.
    if (!result.line_protocol.empty() && result.line_protocol.back() != '\n') text += '\n';
    for (std::string_view warning : result.warnings) line("# warning: ", warning);
    if (result.error) line("# error: ", *result.error);
  }
  text += "# telegraf " + response.telegraf_version + ": " + summary["metrics"].dump() + " metric(s); tags: " +
          value_text(summary["tag_keys"]) + "; fields: " + value_text(summary["field_keys"]) + "\n";
  for (const auto& [key, types] : summary["type_conflicts"].items()) {
    text += "# type conflict: " + key + " is " + value_text(types) + "\n";
  }
  return text;
}

Result<int> run_telegraf_parse_command(const CommandContext& ctx, const TelegrafParseArgs& args) {
  WICK_ASSIGN(const std::string version, chosen_version(ctx, args.version, "telegraf"));
  const std::string config_path = command_file_path(ctx, args.config).string();
  WICK_ASSIGN(std::string config, read_text_file(config_path));
  WICK_ASSIGN(std::vector<Sample> samples, read_samples(ctx, args.samples));
  // Parquet has a module of its own; every other parser name uses the shared one.
  const std::string component = args.parser == "parquet" ? "parsers-parquet" : "parsers";
  WICK_ASSIGN(std::string module, fetch_wasm_module(ctx, "telegraf", version, component));
  const auto compiled = ctx.cache_dir / "wasm" / "compiled";
  WICK_TRY(ensure_dir(compiled));
  TelegrafParseRequest request;
  request.parser = args.parser;
  request.config_toml = std::move(config);
  request.metric_name = args.metric_name;
  request.default_time = args.time;
  request.samples = std::move(samples);
  WICK_ASSIGN(TelegrafParseResponse response, telegraf_parse_task(compiled, as_module(module), std::move(request)));
  const Json summary = summarize_parsed_metrics(response.results);
  // Taken before printing, so a failed sample still gets its full output and only the exit status
  // changes.
  const int status = int64_or_zero(summary["errors"]) > 0 ? 3 : 0;
  if (ctx.json) {
    WICK_TRY(print_text(ctx, telegraf_response_json_text(response, Json{{"summary", summary}})));
  } else {
    WICK_TRY(print_text(ctx, telegraf_parse_text(response, summary)));
  }
  return status;
}

}  // namespace wick
