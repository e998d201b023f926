/*
 * Builds the value trees that tests compare with the directly written answer texts. Each record
 * becomes an object with its members spelled out, and texts held in compact JSON form are parsed
 * back into values first, so that they nest as JSON and not as quoted strings.
 */
#include "plugin/testing/response_values.h"

#include <string>
#include <string_view>

#include "core/json.h"
#include "plugin/json_record_reader.h"
#include "plugin/telegraf_parser.h"
#include "plugin/vrl_program.h"

namespace wick::testing {

// The text `null` and a broken text both give null, so a comparison through this cannot tell them
// apart.
Json value_of_compact(std::string_view compact) { return parse_json(compact).value_or(Json(nullptr)); }

namespace {

// An absent output and an output of JSON null look the same here, as they do in the printed
// answer.
Json result_json(const VrlResult& r) {
  return Json{{"event", value_of_compact(r.event)},
              {"output", r.output ? value_of_compact(*r.output) : Json(nullptr)},
              {"dropped", r.dropped},
              {"error", r.error ? Json(std::string(*r.error)) : Json(nullptr)}};
}

Json text_json(std::string_view text) { return Json(std::string(text)); }

Json metric_json(const Metric& m) {
  return Json{{"name", text_json(m.name)},
              {"tags", value_of_compact(m.tags)},
              {"fields", value_of_compact(m.fields)},
              {"time", text_json(m.time)}};
}

// Tags and fields are JSON texts and get parsed, while sample, line protocol and warnings are
// plain text and stay strings even when they look like JSON.
Json sample_result_json(const SampleResult& s) {
  Json metrics = Json::array();
  for (const Metric& m : s.metrics) metrics.push_back(metric_json(m));
  Json warnings = Json::array();
  for (std::string_view w : s.warnings) warnings.push_back(text_json(w));
  return Json{{"sample", text_json(s.sample)},
              {"metrics", std::move(metrics)},
              {"line_protocol", text_json(s.line_protocol)},
              {"warnings", std::move(warnings)},
              {"error", s.error ? text_json(*s.error) : Json(nullptr)}};
}

}  // namespace

Json serialize_vrl_response(const VrlResponse& response) {
  Json results = Json::array();
  for (const VrlResult& r : response.results) results.push_back(result_json(r));
  return Json{{"abi", response.abi},
              {"vector_version", response.vector_version},
              {"vrl_version", response.vrl_version},
              {"compiled", response.compiled},
              {"diagnostics", vrl_diagnostics_json(response.diagnostics)},
              {"diagnostics_text", response.diagnostics_text},
              {"results", std::move(results)}};
}

Json serialize_telegraf_parse_response(const TelegrafParseResponse& response) {
  Json results = Json::array();
  for (const SampleResult& s : response.results) results.push_back(sample_result_json(s));
  return Json{{"abi", response.abi}, {"telegraf_version", response.telegraf_version}, {"results", std::move(results)}};
}

}  // namespace wick::testing
