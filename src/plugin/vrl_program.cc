/*
 * Turns a request into one JSON text, runs the module on it, reads the module's output into a
 * VrlResponse and prints that. Reading goes through one function for each record level, from
 * response down to label, all advancing the same JsonRecordReader, so members are taken in the
 * order the text has them. Events and outputs are kept as views into the AnswerTexts that the
 * response holds, which therefore has to outlive each use of its results.
 */
#include "plugin/vrl_program.h"

#include "core/json.h"
#include "core/json_text.h"
#include "plugin/answer_texts.h"
#include "plugin/json_record_reader.h"
#include "plugin/module_cache.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_request_time.h"
#include "plugin/plugin_run.h"

namespace wick {

namespace {

using Field = JsonRecordReader::Field;

// The index handed to the callback is the position in kFields, so the table and the switch must
// change together. The same holds for the other record readers below.
Status read_label(JsonRecordReader& r, VrlLabel& l) {
  static constexpr Field kFields[] = {
      {"message", false, false}, {"primary", false, false}, {"start", false, false}, {"end", false, false}};
  return r.read_record("VrlLabel", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_string(l.message);
      case 1:
        return r.read_bool(l.primary);
      case 2:
        return r.read_u64(l.start);
      default:
        return r.read_u64(l.end);
    }
  });
}

Status read_diagnostic(JsonRecordReader& r, VrlDiagnostic& d) {
  // A diagnostic may come without labels and notes, whose vectors then stay empty; the other three
  // members are required.
  static constexpr Field kFields[] = {{"severity", false, false},
                                      {"code", false, false},
                                      {"message", false, false},
                                      {"labels", true, true},
                                      {"notes", true, true}};
  return r.read_record("VrlDiagnostic", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_string(d.severity);
      case 1:
        return r.read_u64(d.code);
      case 2:
        return r.read_string(d.message);
      case 3:
        // The element is added first and filled in place. Its reference is used up before the next
        // one is added, so growth of the vector does no harm, and a half-read element goes away
        // with the response when the read fails.
        return r.read_list([&] { return read_label(r, d.labels.emplace_back()); });
      default:
        return r.read_list([&] { return r.read_string(d.notes.emplace_back()); });
    }
  });
}

Status read_result(JsonRecordReader& r, VrlResult& v) {
  // `output` and `error` may be left out of an object, not out of an array.
  static constexpr Field kFields[] = {
      {"event", false, false}, {"output", true, false}, {"dropped", false, false}, {"error", true, false}};
  return r.read_record("VrlResult", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_compact_text(v.event);
      case 1:
        // A null leaves the optional empty, just as a missing member does. In the array form the
        // place must still be filled: [1,null,false] is refused for its length of 3, while
        // [1,2,false,"e"] is read.
        return r.read_optional_into(v.output, [&](std::string_view& value) { return r.read_compact_text(value); });
      case 2:
        return r.read_bool(v.dropped);
      default:
        return r.read_optional_text(v.error);
    }
  });
}

// With `error`, the record also takes the `error` member of Raw: an answer
// object read once for both readers.
Status read_response(JsonRecordReader& r, VrlResponse& v, std::optional<std::string>* error = nullptr) {
  static constexpr Field kFields[] = {{"abi", false, false},         {"vector_version", false, false},
                                      {"vrl_version", false, false}, {"compiled", false, false},
                                      {"diagnostics", true, true},   {"diagnostics_text", true, true},
                                      {"results", true, true},       {"error", true, false}};
  // `error` has to stay last in the table. Without the pointer the span ends before it, so an
  // `error` member is skipped like an unknown one and the default case, which dereferences the
  // pointer, is not reached.
  const std::span<const Field> fields(kFields, error ? 8 : 7);
  return r.read_record("VrlResponse", fields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_u32(v.abi);
      case 1:
        return r.read_string(v.vector_version);
      case 2:
        return r.read_string(v.vrl_version);
      case 3:
        return r.read_bool(v.compiled);
      case 4:
        return r.read_list([&] { return read_diagnostic(r, v.diagnostics.emplace_back()); });
      case 5:
        return r.read_string(v.diagnostics_text);
      case 6:
        return r.read_list([&] { return read_result(r, v.results.emplace_back()); });
      default:
        return r.read_optional_string(*error);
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

// The compact form of a result: {dropped, error, event, output}.
void append_result_compact(std::string& out, const VrlResult& r) {
  // The members are written by hand in key order, because the text must equal what printing the
  // value tree gives.
  out += r.dropped ? "{\"dropped\":true,\"error\":" : "{\"dropped\":false,\"error\":";
  if (r.error) {
    append_json_string_literal(out, *r.error);
  } else {
    out += "null";
  }
  out += ",\"event\":";
  // Event and output are JSON already and go in unquoted; only the error is plain text that needs
  // escaping.
  out += r.event;
  out += ",\"output\":";
  out += r.output ? *r.output : std::string_view("null");
  out.push_back('}');
}

// The full answer, with room for `expected_results` taken at once.
Status read_full_answer(JsonRecordReader& reader, VrlResponse& response, std::optional<std::string>* error,
                        std::size_t expected_results) {
  // This sets capacity only: an answer with more or fewer results is still read whole.
  response.results.reserve(expected_results);
  WICK_TRY(read_response(reader, response, error));
  // Refuses text after the value, such as a second object directly behind the first.
  return reader.finish();
}

}  // namespace

std::string vrl_request_text(const VrlRequest& request, std::string_view default_time) {
  std::string out = "{\"abi\":" + std::to_string(request.abi);
  out += ",\"program\":";
  append_json_string_literal(out, request.program);
  out += ",\"events\":[";
  // The events are texts already: the request is reserved once.
  std::size_t events_size = request.events.size();
  // The count of events allows for the commas. Three events of 10 bytes give 3 + 30 = 33, and the
  // 4096 is headroom for the time, timezone and tables; a longer request just grows the string.
  for (const std::string& event : request.events) events_size += event.size();
  out.reserve(out.size() + events_size + 4096);
  for (std::size_t i = 0; i < request.events.size(); ++i) {
    if (i > 0) out.push_back(',');
    // Spliced in unchecked, so each event must be one complete JSON value, or the whole request
    // becomes unreadable.
    out += request.events[i];
  }
  out += "],\"default_time\":";
  append_json_string_literal(out, default_time);
  if (request.timezone) {
    out += ",\"timezone\":";
    append_json_string_literal(out, *request.timezone);
  }
  if (!request.enrichment_tables.empty()) {
    // Tables in name order, as the map holds them.
    out += ",\"enrichment_tables\":{";
    bool first_table = true;
    for (const auto& [name, rows] : request.enrichment_tables) {
      if (!first_table) out.push_back(',');
      first_table = false;
      // A table name is free text and is escaped like any string. A table without rows is still
      // written, as an empty array.
      append_json_string_literal(out, name);
      out += ":[";
      for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out.push_back(',');
        append_json_compact(out, rows[i]);
      }
      out.push_back(']');
    }
    out.push_back('}');
  }
  out.push_back('}');
  return out;
}

Result<Raw> read_vrl_raw(std::string_view output) {
  static constexpr Field kFields[] = {{"error", true, false}};
  JsonRecordReader reader(output);
  Raw raw;
  // With a single field in the table the index needs no look. Other members are skipped without
  // checking their types, so {"abi":-1,"error":"late"} yields "late" here although the full reader
  // refuses that abi.
  WICK_TRY(reader.read_record("Raw", kFields, [&](std::size_t) { return reader.read_optional_string(raw.error); }));
  WICK_TRY(reader.finish());
  return raw;
}

Result<VrlResponse> read_vrl_response(std::string_view output) {
  // The text is copied because the views in the response need an owner that lasts beyond the
  // caller's buffer.
  auto texts = std::make_shared<AnswerTexts>(std::string(output));
  JsonRecordReader reader(*texts);
  VrlResponse response;
  WICK_TRY(read_full_answer(reader, response, nullptr, 0));
  // Moving the pointer leaves the store where it is, so the views already taken stay valid.
  response.texts = std::move(texts);
  return response;
}

Result<VrlResponse> read_vrl_answer(std::string output, std::size_t expected_results) {
  auto texts = std::make_shared<AnswerTexts>(std::move(output));
  {
    // Both readers take an object member by member: one pass over an
    // answer that suits both gives what the two would.
    JsonRecordReader reader(*texts);
    // An array is read by position, where the two readers disagree: ["no"] is an error text for
    // Raw but would be an abi for the full answer. Only objects can share one pass.
    if (reader.at_object()) {
      VrlResponse response;
      std::optional<std::string> error;
      // A failure here is dropped on purpose, not returned. A bare {"error":"x"} fails for want of
      // `abi`, for instance, and must still end as Rejected below.
      if (read_full_answer(reader, response, &error, expected_results)) {
        // The error text wins even when the rest of the answer is complete.
        if (error) return plugin_error(PluginError::rejected(*error));
        response.texts = std::move(texts);
        return response;
      }
    }
  }
  // Any other answer takes the two readers in turn, for their verdicts and
  // messages.
  const std::string& answer = texts->answer();
  // The store is moved out only just before the return above, so it still holds the answer here.
  // Raw goes first so that an error text outranks faults in the other members.
  auto raw = read_vrl_raw(answer);
  if (!raw) return plugin_error(PluginError::response(raw.error().to_string()));
  if (raw->error) return plugin_error(PluginError::rejected(*raw->error));
  auto response = read_vrl_response(answer);
  if (!response) return plugin_error(PluginError::response(response.error().to_string()));
  return std::move(response).value();
}

Result<VrlResponse> run_vrl_program(PluginRuntime& runtime, std::span<const std::uint8_t> module,
                                    const VrlRequest& request) {
  // Checked before the time, so a request wrong in both respects is refused for its abi.
  if (request.abi != HOST_ABI) return unsupported_abi(request.abi);
  // Only the default time is completed: the request itself is not copied.
  std::optional<std::string> default_time = request.default_time;
  // Fills in the time when the request has none, which is why it can be dereferenced below. The
  // same moment goes to the run as `time`, so the module's clock agrees with the text it is sent.
  WICK_ASSIGN(UtcTime time, settle_request_time(default_time));
  WICK_ASSIGN(std::string output,
              run_module_output(runtime, ModuleRef::bytes(module), vrl_request_text(request, *default_time), time));
  // Modules answer each event with one result.
  return read_vrl_answer(std::move(output), request.events.size());
}

Json vrl_diagnostics_json(std::span<const VrlDiagnostic> diagnostics) {
  Json out = Json::array();
  for (const VrlDiagnostic& d : diagnostics) out.push_back(diagnostic_json(d));
  return out;
}

std::string vrl_response_json_text(const VrlResponse& response) {
  std::string out;
  PrettyJsonWriter json;
  json.open_object(out);
  // The keys are written in sorted order by hand; a new member has to go in at its sorted place,
  // or the text no longer matches the printed value tree.
  json.key(out, "abi");
  out += std::to_string(response.abi);
  json.key(out, "compiled");
  out += response.compiled ? "true" : "false";
  json.key(out, "diagnostics");
  // Diagnostics are the one part that still goes through a value tree; results are written from
  // their texts.
  json.value(out, vrl_diagnostics_json(response.diagnostics));
  json.key(out, "diagnostics_text");
  append_json_string_literal(out, response.diagnostics_text);
  json.key(out, "results");
  append_pretty_records(out, response.results, append_result_compact);
  json.key(out, "vector_version");
  append_json_string_literal(out, response.vector_version);
  json.key(out, "vrl_version");
  append_json_string_literal(out, response.vrl_version);
  json.close(out);
  out += '\n';
  return out;
}

}  // namespace wick
