/*
 * Turns plug-in answers into text for the terminal. Parsed metrics are first condensed into a
 * summary object, and the text function takes the response together with that summary, whose
 * members it reads by name without checking that they exist. Headings, errors and totals are set
 * off from the data by a leading "#".
 */
#include "commands/plugin/plugin_render.h"

#include <cstdint>
#include <map>
#include <set>

#include "core/json.h"
#include "core/json_text.h"
#include "output/cell_text.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

// Float is tested before number, because a float is a number too: 1.5 gives "float" and 2 gives
// "integer".
std::string field_type_name(const Json& value) {
  if (value.is_boolean()) return "boolean";
  if (value.is_number_float()) return "float";
  if (value.is_number()) return "integer";
  if (value.is_string()) return "string";
  return "other";
}

std::string compact(const Json& value) { return to_json_compact(value); }

}  // namespace

// Metrics count even when their sample also has an error. The sets drop duplicates and sort, so
// the key lists do not depend on the order of the samples.
Json summarize_parsed_metrics(const std::vector<SampleResult>& results) {
  std::int64_t metrics = 0;
  std::int64_t errors = 0;
  std::set<std::string> tag_keys;
  std::map<std::string, std::set<std::string>> field_types;
  for (const SampleResult& result : results) {
    if (result.error) ++errors;
    for (const Metric& metric : result.metrics) {
      ++metrics;
      for (const auto& [key, value] : metric.tags) tag_keys.insert(key);
      for (const auto& [key, value] : metric.fields) field_types[key].insert(field_type_name(value));
    }
  }
  Json field_keys = Json::array();
  Json conflicts = Json::object();
  for (const auto& [key, types] : field_types) {
    field_keys.push_back(key);
    // A field seen as 1.5 and as 2 has two names in its set and is listed with float and integer.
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
    text += "# " + result.sample + "\n";
    text += result.line_protocol;
    // Without a final newline the line protocol would run into the "#" line that follows.
    if (!result.line_protocol.empty() && result.line_protocol.back() != '\n') text += '\n';
    for (const std::string& warning : result.warnings) text += "# warning: " + warning + "\n";
    if (result.error) text += "# error: " + *result.error + "\n";
  }
  text += "# telegraf " + response.telegraf_version + ": " + summary["metrics"].dump() + " metric(s); tags: " +
          value_text(summary["tag_keys"]) + "; fields: " + value_text(summary["field_keys"]) + "\n";
  for (const auto& [key, types] : summary["type_conflicts"].items()) {
    text += "# type conflict: " + key + " is " + value_text(types) + "\n";
  }
  return text;
}

std::string vector_vrl_text(const VrlResponse& response) {
  // Taken as it stands, with no newline added after it.
  std::string text = response.diagnostics_text;
  std::size_t errors = 0;
  for (const VrlResult& result : response.results) {
    // Dropped wins over an output: an event with both prints just the dropped line.
    if (result.dropped) {
      text += "# dropped (abort)\n";
    } else if (result.output) {
      text += compact(*result.output) + "\n";
    }
    // Separate from the choice above, so an error is printed and counted even beside an output or
    // a drop.
    if (result.error) {
      ++errors;
      text += "# error: " + *result.error + "\n";
    }
  }
  text += "# vector " + response.vector_version + " (vrl " + response.vrl_version + "): " +
          std::to_string(response.results.size()) + " event(s), " + std::to_string(errors) + " error(s)\n";
  return text;
}

}  // namespace wick
