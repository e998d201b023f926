/*
 * Turns a parse request into compact JSON, runs a module on it and reads the answer into records
 * that mostly view the answer's own text rather than copy it. Reading goes top down, from the
 * response through its sample results to their metrics, with the metrics of all results gathered
 * in one vector. That vector and the text store are held by shared pointers which travel with the
 * response, because the records would dangle without them. The printing half writes an accepted
 * answer straight from the records.
 */
#include "plugin/telegraf_parser.h"

#include <functional>
#include <map>

#include "core/json.h"
#include "core/json_text.h"
#include "plugin/answer_texts.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_error.h"
#include "plugin/plugin_request_time.h"

namespace wick {

namespace {

using Field = JsonRecordReader::Field;

// The element is appended first and read in place, so a failed read leaves a partial last entry in
// `out`; the callers here pass the error up and the list is dropped with the response.
Status read_string_list(JsonRecordReader& r, std::vector<std::string>& out) {
  return r.read_list([&] { return r.read_string(out.emplace_back()); });
}

Status read_text_list(JsonRecordReader& r, std::vector<std::string_view>& out) {
  return r.read_list([&] { return r.read_text(out.emplace_back()); });
}

// The index handed to the lambda is the position in kFields, so the table and the switch must
// change together. The order also matters to answers written as arrays, where position alone names
// the member: ["m",{},{},"t"] is name, tags, fields, time.
Status read_metric(JsonRecordReader& r, Metric& m) {
  static constexpr Field kFields[] = {
      {"name", false, false}, {"tags", true, true}, {"fields", true, true}, {"time", false, false}};
  return r.read_record("Metric", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_text(m.name);
      case 1:
        // The flag demands string values: {"a":1} is refused among tags but accepted among fields.
        return r.read_compact_map(m.tags, true);
      case 2:
        return r.read_compact_map(m.fields, false);
      default:
        return r.read_text(m.time);
    }
  });
}

// The metrics of all results go into one store, which a result views once
// reading is done: `range` is where its own lie.
Status read_sample_result(JsonRecordReader& r, SampleResult& s, std::vector<Metric>& store,
                          std::pair<std::size_t, std::size_t>& range) {
  static constexpr Field kFields[] = {{"sample", false, false},
                                      {"metrics", true, true},
                                      {"line_protocol", true, true},
                                      {"warnings", true, true},
                                      {"error", true, true}};
  return r.read_record("SampleResult", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_text(s.sample);
      case 1: {
        // Positions are recorded instead of a span because the store may reallocate while later
        // metrics are appended. With two metrics in the first result and one in the second, the
        // ranges are (0, 2) and (2, 1).
        range.first = store.size();
        Status read = r.read_list([&] { return read_metric(r, store.emplace_back()); });
        range.second = store.size() - range.first;
        return read;
      }
      case 2:
        return r.read_text(s.line_protocol);
      case 3:
        return read_text_list(r, s.warnings);
      default:
        return r.read_optional_text(s.error);
    }
  });
}

Status read_raw(JsonRecordReader& r, RawResponse& raw, std::vector<Metric>& store, std::size_t expected_results) {
  static constexpr Field kFields[] = {{"abi", false, false},
                                      {"telegraf_version", true, true},
                                      {"results", true, true},
                                      {"parsers", true, true},
                                      {"error", true, true}};
  return r.read_record("RawResponse", kFields, [&](std::size_t i) {
    switch (i) {
      case 0:
        return r.read_u32(raw.abi);
      case 1:
        return r.read_string(raw.telegraf_version);
      case 2:
        return r.read_optional_into(raw.results, [&](std::vector<SampleResult>& results) -> Status {
          results.reserve(expected_results);
          std::vector<std::pair<std::size_t, std::size_t>> ranges;
          ranges.reserve(expected_results);
          WICK_TRY(r.read_list(
              [&] { return read_sample_result(r, results.emplace_back(), store, ranges.emplace_back(0, 0)); }));
          // The spans are taken only once the whole list is read and the store has stopped
          // growing; taken earlier, a reallocation would leave them pointing at freed memory.
          // `ranges` gains one entry with each result, so the indexes match.
          for (std::size_t i = 0; i < results.size(); ++i) {
            results[i].metrics = std::span<const Metric>(store).subspan(ranges[i].first, ranges[i].second);
          }
          return {};
        });
      case 3:
        return r.read_optional_into(raw.parsers,
                                    [&](std::vector<std::string>& parsers) { return read_string_list(r, parsers); });
      default:
        return r.read_optional_string(raw.error);
    }
  });
}

// The compact form of a sample result: members in key order.
void append_sample_result_compact(std::string& out, const SampleResult& s) {
  // The member names are written by hand in sorted order, error to warnings, and a metric's
  // likewise from fields to time; a new member has to go in at its sorted place.
  out += "{\"error\":";
  if (s.error) {
    append_json_string_literal(out, *s.error);
  } else {
    out += "null";
  }
  out += ",\"line_protocol\":";
  append_json_string_literal(out, s.line_protocol);
  out += ",\"metrics\":[";
  for (std::size_t i = 0; i < s.metrics.size(); ++i) {
    const Metric& m = s.metrics[i];
    out += i > 0 ? ",{\"fields\":" : "{\"fields\":";
    // Already compact JSON, as is `tags` below, so it goes in unquoted; escaping it would turn the
    // object into a string.
    out += m.fields;
    out += ",\"name\":";
    append_json_string_literal(out, m.name);
    out += ",\"tags\":";
    out += m.tags;
    out += ",\"time\":";
    append_json_string_literal(out, m.time);
    out.push_back('}');
  }
  out += "],\"sample\":";
  append_json_string_literal(out, s.sample);
  out += ",\"warnings\":[";
  for (std::size_t i = 0; i < s.warnings.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_json_string_literal(out, s.warnings[i]);
  }
  out += "]}";
}

}  // namespace

std::string telegraf_request_text(const TelegrafParseRequest& request, const std::optional<std::string>& default_time) {
  // The request's size but for escapes: one allocation, no regrowth.
  std::size_t size = 128 + request.parser.size() + request.config_toml.size() +
                     request.metric_name.value_or("").size() + default_time.value_or("").size();
  // The 32 covers a sample's punctuation and keys, which take 26 characters with the comma and
  // quotes.
  for (const Sample& sample : request.samples) size += 32 + sample.name.size() + sample.data_b64.size();
  std::string out;
  out.reserve(size + size / 16);
  out += "{\"abi\":";
  out += std::to_string(request.abi);
  const auto member = [&out](std::string_view key, std::string_view text) {
    out += key;
    append_json_string_literal(out, text);
  };
  member(",\"parser\":", request.parser);
  member(",\"config_toml\":", request.config_toml);
  // An absent optional is left out of the object, not written as null.
  if (request.metric_name) member(",\"metric_name\":", *request.metric_name);
  if (default_time) member(",\"default_time\":", *default_time);
  out += ",\"samples\":[";
  for (std::size_t i = 0; i < request.samples.size(); ++i) {
    member(i > 0 ? ",{\"name\":" : "{\"name\":", request.samples[i].name);
    member(",\"data_b64\":", request.samples[i].data_b64);
    out.push_back('}');
  }
  out += "]}";
  return out;
}

Result<RawResponse> read_raw_response(std::string output, std::size_t expected_results) {
  // Both stores live on the heap behind shared pointers, so handing the pointers to `raw` below
  // moves no text and no metric, and the views made while reading stay valid.
  auto texts = std::make_shared<AnswerTexts>(std::move(output));
  auto metrics = std::make_shared<std::vector<Metric>>();
  // Modules mostly answer each sample with one metric.
  metrics->reserve(expected_results);
  JsonRecordReader reader(*texts);
  RawResponse raw;
  WICK_TRY(read_raw(reader, raw, *metrics, expected_results));
  // Refuses anything but white space after the value, such as a second line of output.
  WICK_TRY(reader.finish());
  raw.texts = std::move(texts);
  raw.metrics = std::move(metrics);
  return raw;
}

// The order of the checks decides which failure the caller sees. The module's own error comes
// before the abi check, so {"abi":2,"error":"unknown parser"} is reported as Rejected with that
// message and not as an abi mismatch.
Result<RawResponse> run_module(PluginRuntime& runtime, const ModuleRef& module, std::string request,
                               UtcTime request_time, std::size_t expected_results) {
  WICK_ASSIGN(std::string output, run_module_output(runtime, module, std::move(request), request_time));
  auto raw = read_raw_response(std::move(output), expected_results);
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
  // Only the default time is completed: the request itself is not copied.
  std::optional<std::string> default_time = request.default_time;
  // Has to precede building the request text, which carries the completed default time; the same
  // instant is passed on to the run as `time`.
  WICK_ASSIGN(UtcTime time, settle_request_time(default_time));
  // Modules answer each sample with one result.
  WICK_ASSIGN(RawResponse raw, run_module(runtime, ModuleRef::bytes(module),
                                          telegraf_request_text(request, default_time), time, request.samples.size()));
  // Absent and null results both end here, while an empty list is accepted.
  if (!raw.results) return plugin_error(PluginError::response("no results"));
  return TelegrafParseResponse{raw.abi, std::move(raw.telegraf_version), std::move(*raw.results), std::move(raw.texts),
                               std::move(raw.metrics)};
}

// The writers are gathered in a sorted map first, so members of `more` fall into place among the
// response's own, and one with the same key replaces the response's. They capture references to
// the arguments, which is sound because they run before the function returns. A `more` that is no
// object adds nothing.
std::string telegraf_response_json_text(const TelegrafParseResponse& response, const Json& more) {
  // The members in key order: the response's own and those of `more`.
  std::map<std::string, std::function<void(std::string&)>> members;
  members["abi"] = [&](std::string& out) { out += std::to_string(response.abi); };
  members["telegraf_version"] = [&](std::string& out) { append_json_string_literal(out, response.telegraf_version); };
  members["results"] = [&](std::string& out) {
    append_pretty_records(out, response.results, append_sample_result_compact);
  };
  if (more.is_object()) {
    for (auto it = more.begin(); it != more.end(); ++it) {
      const Json& value = *it;
      members[it.key()] = [&value](std::string& out) { append_pretty_of_compact(out, to_json_compact(value), 1); };
    }
  }
  std::string out;
  PrettyJsonWriter json;
  json.open_object(out);
  for (const auto& [key, write] : members) {
    json.key(out, key);
    write(out);
  }
  json.close(out);
  out += '\n';
  return out;
}

}  // namespace wick
