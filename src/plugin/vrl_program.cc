#include "plugin/vrl_program.h"

#include "core/json.h"
#include "core/json_text.h"
#include "plugin/json_record_reader.h"
#include "plugin/module_cache.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_request_time.h"
#include "plugin/plugin_run.h"

namespace wick {

namespace {

using Field = JsonRecordReader::Field;

Status read_label(JsonRecordReader& r, VrlLabel& l) {
  static constexpr Field kFields[] = {
      {"message", false, false}, {"primary", false, false}, {"start", false, false}, {"end", false, false}};
  return r.read_record("VrlLabel", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_string(l.message);
      case 1: return r.read_bool(l.primary);
      case 2: return r.read_u64(l.start);
      default: return r.read_u64(l.end);
    }
  });
}

Status read_diagnostic(JsonRecordReader& r, VrlDiagnostic& d) {
  static constexpr Field kFields[] = {{"severity", false, false},
                                      {"code", false, false},
                                      {"message", false, false},
                                      {"labels", true, true},
                                      {"notes", true, true}};
  return r.read_record("VrlDiagnostic", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_string(d.severity);
      case 1: return r.read_u64(d.code);
      case 2: return r.read_string(d.message);
      case 3: return r.read_list([&] { return read_label(r, d.labels.emplace_back()); });
      default: return r.read_list([&] { return r.read_string(d.notes.emplace_back()); });
    }
  });
}

Status read_result(JsonRecordReader& r, VrlResult& v) {
  // `output` and `error` may be left out of an object, not out of an array.
  static constexpr Field kFields[] = {
      {"event", false, false}, {"output", true, false}, {"dropped", false, false}, {"error", true, false}};
  return r.read_record("VrlResult", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_value(v.event);
      case 1: return r.read_optional_into(v.output, [&](Json& value) { return r.read_value(value); });
      case 2: return r.read_bool(v.dropped);
      default: return r.read_optional_string(v.error);
    }
  });
}

Status read_response(JsonRecordReader& r, VrlResponse& v) {
  static constexpr Field kFields[] = {{"abi", false, false},
                                      {"vector_version", false, false},
                                      {"vrl_version", false, false},
                                      {"compiled", false, false},
                                      {"diagnostics", true, true},
                                      {"diagnostics_text", true, true},
                                      {"results", true, true}};
  return r.read_record("VrlResponse", kFields, [&](std::size_t i) {
    switch (i) {
      case 0: return r.read_u32(v.abi);
      case 1: return r.read_string(v.vector_version);
      case 2: return r.read_string(v.vrl_version);
      case 3: return r.read_bool(v.compiled);
      case 4: return r.read_list([&] { return read_diagnostic(r, v.diagnostics.emplace_back()); });
      case 5: return r.read_string(v.diagnostics_text);
      default: return r.read_list([&] { return read_result(r, v.results.emplace_back()); });
    }
  });
}

Json label_json(const VrlLabel& l) {
  return Json{{"message", l.message}, {"primary", l.primary}, {"start", l.start}, {"end", l.end}};
}

Json diagnostic_json(const VrlDiagnostic& d) {
  Json labels = Json::array();
  for (const VrlLabel& l : d.labels) labels.push_back(label_json(l));
  Json notes = Json::array();
  for (const std::string& n : d.notes) notes.push_back(n);
  return Json{{"severity", d.severity},
              {"code", d.code},
              {"message", d.message},
              {"labels", std::move(labels)},
              {"notes", std::move(notes)}};
}

Json result_json(const VrlResult& r) {
  return Json{{"event", r.event},
              {"output", r.output ? *r.output : Json(nullptr)},
              {"dropped", r.dropped},
              {"error", r.error ? Json(*r.error) : Json(nullptr)}};
}

}  // namespace

std::string vrl_request_json(const VrlRequest& request) {
  std::string out = "{\"abi\":" + std::to_string(request.abi);
  out += ",\"program\":" + json_string_literal(request.program);
  out += ",\"events\":[";
  for (std::size_t i = 0; i < request.events.size(); ++i) {
    if (i > 0) out += ",";
    out += to_json_compact(request.events[i]);
  }
  out += "],\"default_time\":" + json_string_literal(request.default_time.value_or(""));
  if (request.timezone) out += ",\"timezone\":" + json_string_literal(*request.timezone);
  if (!request.enrichment_tables.empty()) {
    Json tables = Json::object();
    for (const auto& [name, rows] : request.enrichment_tables) tables[name] = Json(rows);
    out += ",\"enrichment_tables\":" + to_json_compact(tables);
  }
  return out + "}";
}

Result<Raw> read_vrl_raw(std::string_view output) {
  static constexpr Field kFields[] = {{"error", true, false}};
  JsonRecordReader reader(output);
  Raw raw;
  WICK_TRY(reader.read_record("Raw", kFields, [&](std::size_t) { return reader.read_optional_string(raw.error); }));
  WICK_TRY(reader.finish());
  return raw;
}

Result<VrlResponse> read_vrl_response(std::string_view output) {
  JsonRecordReader reader(output);
  VrlResponse response;
  WICK_TRY(read_response(reader, response));
  WICK_TRY(reader.finish());
  return response;
}

Result<VrlResponse> run_vrl_program(PluginRuntime& runtime, std::span<const std::uint8_t> module,
                                    const VrlRequest& request) {
  if (request.abi != HOST_ABI) return unsupported_abi(request.abi);
  VrlRequest copy = request;
  WICK_ASSIGN(UtcTime time, settle_request_time(copy.default_time));
  WICK_ASSIGN(std::string output,
              run_module_output(runtime, ModuleRef::bytes(module), vrl_request_json(copy), time));
  auto raw = read_vrl_raw(output);
  if (!raw) return plugin_error(PluginError::response(raw.error().to_string()));
  if (raw->error) return plugin_error(PluginError::rejected(*raw->error));
  auto response = read_vrl_response(output);
  if (!response) return plugin_error(PluginError::response(response.error().to_string()));
  return std::move(response).value();
}

Json serialize_vrl_response(const VrlResponse& response) {
  Json diagnostics = Json::array();
  for (const VrlDiagnostic& d : response.diagnostics) diagnostics.push_back(diagnostic_json(d));
  Json results = Json::array();
  for (const VrlResult& r : response.results) results.push_back(result_json(r));
  return Json{{"abi", response.abi},
              {"vector_version", response.vector_version},
              {"vrl_version", response.vrl_version},
              {"compiled", response.compiled},
              {"diagnostics", std::move(diagnostics)},
              {"diagnostics_text", response.diagnostics_text},
              {"results", std::move(results)}};
}

}  // namespace wick
