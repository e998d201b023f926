/*
 * Turns parsed samples into the summary and the text that `telegraf-parse` prints. One pass over
 * the metrics collects keys and value types in ordered containers, so the lists come out sorted
 * and without duplicates whatever the order of the samples. The text function takes the finished
 * summary and reads its members by name, so a renamed member has to change in both.
 */
#include "commands/telegraf_parse/telegraf_parse_render.h"

#include <cstdint>
#include <map>
#include <set>

#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "output/cell_text.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

// The type of a field value held as its compact text, where a float always
// shows a point or an exponent.
std::string field_type_name(std::string_view value) {
  // The first character settles all but numbers: `1` is an integer, `1.5` and `1e3` are floats.
  // Null, arrays, objects and empty text fall through to "other".
  const char first = value.empty() ? '\0' : value.front();
  if (first == 't' || first == 'f') return "boolean";
  if (first == '"') return "string";
  if (first == '-' || is_ascii_digit(first)) {
    return value.find_first_of(".eE") == std::string_view::npos ? "integer" : "float";
  }
  return "other";
}

}  // namespace

Json summarize_parsed_metrics(const std::vector<SampleResult>& results) {
  std::int64_t metrics = 0;
  std::int64_t errors = 0;
  std::set<std::string> tag_keys;
  std::map<std::string, std::set<std::string>> field_types;
  for (const SampleResult& result : results) {
    // An error does not rule out metrics: a sample with both adds to both counts.
    if (result.error) ++errors;
    for (const Metric& metric : result.metrics) {
      ++metrics;
      for (const auto& [key, value] : compact_object_members(metric.tags)) tag_keys.insert(key);
      for (const auto& [key, value] : compact_object_members(metric.fields)) {
        field_types[key].insert(field_type_name(value));
      }
    }
  }
  Json field_keys = Json::array();
  Json conflicts = Json::object();
  for (const auto& [key, types] : field_types) {
    field_keys.push_back(key);
    // A field seen as 1 and later as 1.5 has the set {float, integer} and is listed in that order,
    // not in the order seen.
    if (types.size() > 1) conflicts[key] = Json(std::vector<std::string>(types.begin(), types.end()));
  }
  return Json{{"metrics", metrics},
              {"tag_keys", std::vector<std::string>(tag_keys.begin(), tag_keys.end())},
              {"field_keys", field_keys},
              {"type_conflicts", conflicts},
              {"errors", errors}};
}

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
    // Ends an unfinished last line so that the next `#` line starts on its own; an empty text adds
    // no blank line.
    if (!result.line_protocol.empty() && result.line_protocol.back() != '\n') text += '\n';
    for (std::string_view warning : result.warnings) line("# warning: ", warning);
    if (result.error) line("# error: ", *result.error);
  }
  text += "# telegraf " + response.telegraf_version + ": " + summary["metrics"].dump() +
          " metric(s); tags: " + value_text(summary["tag_keys"]) + "; fields: " + value_text(summary["field_keys"]) +
          "\n";
  for (const auto& [key, types] : summary["type_conflicts"].items()) {
    text += "# type conflict: " + key + " is " + value_text(types) + "\n";
  }
  return text;
}

}  // namespace wick
