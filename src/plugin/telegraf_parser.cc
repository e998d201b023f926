#include "plugin/telegraf_parser.h"

#include "core/json.h"
#include "core/json_text.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_request_time.h"

namespace wick {

namespace {

using Field = JsonRecordReader::Field;

Status read_string_list(JsonRecordReader& r, std::vector<std::string>& out) {
  return r.read_list([&] { return r.read_string(out.emplace_back()); });
}

Status read_metric(JsonRecordReader& r, Metric& m) {
  static constexpr Field kFields[] = {
      {"name", false, false}, {"tags", true, true}, {"fields", true, true}, {"time", false, false}};
  return r.read_record("Metric", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_string(m.name);
      case 1: return r.read_map([&](const std::string& key) { return r.read_string(m.tags[key]); });
      case 2: return r.read_map([&](const std::string& key) { return r.read_value(m.fields[key]); });
      default: return r.read_string(m.time);
    }
  });
}

Status read_sample_result(JsonRecordReader& r, SampleResult& s) {
  static constexpr Field kFields[] = {{"sample", false, false},
                                      {"metrics", true, true},
                                      {"line_protocol", true, true},
                                      {"warnings", true, true},
                                      {"error", true, true}};
  return r.read_record("SampleResult", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_string(s.sample);
      case 1: return r.read_list([&] { return read_metric(r, s.metrics.emplace_back()); });
      case 2: return r.read_string(s.line_protocol);
      case 3: return read_string_list(r, s.warnings);
      default: return r.read_optional_string(s.error);
    }
  });
}

Status read_raw(JsonRecordReader& r, RawResponse& raw) {
  static constexpr Field kFields[] = {{"abi", false, false},
                                      {"telegraf_version", true, true},
                                      {"results", true, true},
                                      {"parsers", true, true},
                                      {"error", true, true}};
  return r.read_record("RawResponse", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_u32(raw.abi);
      case 1: return r.read_string(raw.telegraf_version);
      case 2:
        return r.read_optional_into(raw.results, [&](std::vector<SampleResult>& results) {
          return r.read_list([&] { return read_sample_result(r, results.emplace_back()); });
        });
      case 3:
        return r.read_optional_into(raw.parsers, [&](std::vector<std::string>& parsers) {
          return read_string_list(r, parsers);
        });
      default: return r.read_optional_string(raw.error);
    }
  });
}

Json metric_json(const Metric& m) {
  Json tags = Json::object();
  for (const auto& [k, v] : m.tags) tags[k] = v;
  Json fields = Json::object();
  for (const auto& [k, v] : m.fields) fields[k] = v;
  return Json{{"name", m.name}, {"tags", std::move(tags)}, {"fields", std::move(fields)}, {"time", m.time}};
}

Json sample_result_json(const SampleResult& s) {
  Json metrics = Json::array();
  for (const Metric& m : s.metrics) metrics.push_back(metric_json(m));
  Json warnings = Json::array();
  for (const std::string& w : s.warnings) warnings.push_back(w);
  return Json{{"sample", s.sample},
              {"metrics", std::move(metrics)},
              {"line_protocol", s.line_protocol},
              {"warnings", std::move(warnings)},
              {"error", s.error ? Json(*s.error) : Json(nullptr)}};
}

}  // namespace

std::string telegraf_request_json(const TelegrafParseRequest& request) {
  std::string out = "{\"abi\":" + std::to_string(request.abi);
  out += ",\"parser\":" + json_string_literal(request.parser);
  out += ",\"config_toml\":" + json_string_literal(request.config_toml);
  if (request.metric_name) out += ",\"metric_name\":" + json_string_literal(*request.metric_name);
  if (request.default_time) out += ",\"default_time\":" + json_string_literal(*request.default_time);
  out += ",\"samples\":[";
  for (std::size_t i = 0; i < request.samples.size(); ++i) {
    if (i > 0) out += ",";
    out += "{\"name\":" + json_string_literal(request.samples[i].name) +
           ",\"data_b64\":" + json_string_literal(request.samples[i].data_b64) + "}";
  }
  return out + "]}";
}

Result<RawResponse> read_raw_response(std::string_view output) {
  JsonRecordReader reader(output);
  RawResponse raw;
  WICK_TRY(read_raw(reader, raw));
  WICK_TRY(reader.finish());
  return raw;
}

Result<RawResponse> run_module(PluginRuntime& runtime, const ModuleRef& module, std::string_view request,
                               UtcTime request_time) {
  WICK_ASSIGN(std::string output, run_module_output(runtime, module, request, request_time));
  auto raw = read_raw_response(output);
  if (!raw) return plugin_error(PluginError::response(raw.error().to_string()));
  if (raw->error) return plugin_error(PluginError::rejected(*raw->error));
  if (raw->abi != HOST_ABI) {
    return plugin_error(PluginError::response("module answered with abi " + std::to_string(raw->abi)));
  }
  return raw;
}

Result<TelegrafParseResponse> run_telegraf_parser(PluginRuntime& runtime, std::span<const std::uint8_t> module,
                                                  const TelegrafParseRequest& request) {
  if (request.abi != HOST_ABI) return unsupported_abi(request.abi);
  TelegrafParseRequest copy = request;
  WICK_ASSIGN(UtcTime time, settle_request_time(copy.default_time));
  WICK_ASSIGN(RawResponse raw, run_module(runtime, ModuleRef::bytes(module), telegraf_request_json(copy), time));
  if (!raw.results) return plugin_error(PluginError::response("no results"));
  return TelegrafParseResponse{raw.abi, std::move(raw.telegraf_version), std::move(*raw.results)};
}

Json serialize_telegraf_parse_response(const TelegrafParseResponse& response) {
  Json results = Json::array();
  for (const SampleResult& s : response.results) results.push_back(sample_result_json(s));
  return Json{{"abi", response.abi}, {"telegraf_version", response.telegraf_version}, {"results", std::move(results)}};
}

}  // namespace wick
