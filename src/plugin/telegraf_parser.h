// The Telegraf-parser plug-in: its request, the answer records read from its
// standard output, the run that ties them together and the printed form of
// an accepted answer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "plugin/module_cache.h"
#include "plugin/plugin_run.h"
#include "plugin/plugin_runtime.h"
#include "plugin/plugin_time.h"

namespace wick {

class AnswerTexts;

struct Sample {
  std::string name;
  // The sample's bytes in standard padded Base64.
  std::string data_b64;
};

struct TelegrafParseRequest {
  std::uint32_t abi = HOST_ABI;
  std::string parser;
  std::string config_toml;
  std::optional<std::string> metric_name;
  std::optional<std::string> default_time;
  std::vector<Sample> samples;
};

// The texts of the answer records view the store of the response they came
// in (AnswerTexts). `tags` and `fields` are objects held as their compact
// texts (to_json_compact's form: members in key order, a key given twice
// with its last value); the values of `tags` are strings.
struct Metric {
  std::string_view name;
  std::string_view tags = "{}";
  std::string_view fields = "{}";
  std::string_view time;
};

// `metrics` views the metric storage of the response it came in.
struct SampleResult {
  std::string_view sample;
  std::span<const Metric> metrics;
  std::string_view line_protocol;
  std::vector<std::string_view> warnings;
  std::optional<std::string_view> error;
};

// The module's answer as written.
struct RawResponse {
  std::uint32_t abi = 0;
  std::string telegraf_version;
  std::optional<std::vector<SampleResult>> results;
  std::optional<std::vector<std::string>> parsers;
  std::optional<std::string> error;
  // What the texts and metrics of `results` view.
  std::shared_ptr<const AnswerTexts> texts;
  std::shared_ptr<const std::vector<Metric>> metrics;
};

// An accepted answer.
struct TelegrafParseResponse {
  std::uint32_t abi = 0;
  std::string telegraf_version;
  std::vector<SampleResult> results;
  // What the texts and metrics of `results` view.
  std::shared_ptr<const AnswerTexts> texts;
  std::shared_ptr<const std::vector<Metric>> metrics;
};

// The request as one compact JSON object, members in declared order, with
// `default_time` in place of the request's own.
std::string telegraf_request_text(const TelegrafParseRequest& request, const std::optional<std::string>& default_time);

// Reads a module's standard output as a RawResponse; the error is the
// reader's message ("missing field `abi` at line 1 column 17").
// `expected_results` is room for results taken at once.
Result<RawResponse> read_raw_response(std::string output, std::size_t expected_results = 0);

// One run of a Telegraf-parser module: the output read as a RawResponse,
// refused as Response when unreadable, Rejected when it carries an error,
// Response when its abi is not HOST_ABI.
Result<RawResponse> run_module(PluginRuntime& runtime, const ModuleRef& module, std::string request,
                               UtcTime request_time, std::size_t expected_results = 0);

// Checks and completes the request, runs the module once and returns the
// accepted answer.
Result<TelegrafParseResponse> run_telegraf_parser(PluginRuntime& runtime, std::span<const std::uint8_t> module,
                                                  const TelegrafParseRequest& request);

// The printed answer with the members of the object `more` added, pretty
// JSON and a line end, written without building its value: {abi, results,
// telegraf_version}, every SampleResult member present, `error` null when
// there is none.
std::string telegraf_response_json_text(const TelegrafParseResponse& response, const Json& more);

}  // namespace wick
