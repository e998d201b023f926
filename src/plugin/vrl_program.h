// The remap-language plug-in: its request, the error-only and full answers
// read from its standard output, the run, and the printed form of an answer.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json.h"
#include "plugin/plugin_runtime.h"

namespace wick {

class AnswerTexts;

struct VrlRequest {
  std::uint32_t abi = 1;
  std::string program;
  // Each event as its compact JSON text (to_json_compact's form): events
  // are only passed on, so they go from the input file into the request
  // without a value tree.
  std::vector<std::string> events;
  std::optional<std::string> default_time;
  std::optional<std::string> timezone;
  // Table name to rows (JSON objects), in name order.
  std::map<std::string, std::vector<Json>> enrichment_tables;
};

// The error-only answer, read first.
struct Raw {
  std::optional<std::string> error;
};

struct VrlLabel {
  std::string message;
  bool primary = false;
  std::uint64_t start = 0;
  std::uint64_t end = 0;
};

struct VrlDiagnostic {
  std::string severity;
  std::uint64_t code = 0;
  std::string message;
  std::vector<VrlLabel> labels;
  std::vector<std::string> notes;
};

// `event` and `output` are only passed on and printed: they are held as
// their compact texts (to_json_compact's form). The texts view the store of
// the response they came in.
struct VrlResult {
  std::string_view event;
  std::optional<std::string_view> output;
  bool dropped = false;
  std::optional<std::string_view> error;
};

struct VrlResponse {
  std::uint32_t abi = 0;
  std::string vector_version;
  std::string vrl_version;
  bool compiled = false;
  std::vector<VrlDiagnostic> diagnostics;
  std::string diagnostics_text;
  std::vector<VrlResult> results;
  // What the texts of `results` view.
  std::shared_ptr<const AnswerTexts> texts;
};

// The request as one compact JSON object, members in declared order, with
// `default_time` in place of the request's own; `timezone` only when set,
// `enrichment_tables` only when not empty.
std::string vrl_request_text(const VrlRequest& request, std::string_view default_time);

// The answer readers; errors are the reader's message.
Result<Raw> read_vrl_raw(std::string_view output);
Result<VrlResponse> read_vrl_response(std::string_view output);

// What the run makes of the module's standard output: Rejected when read_vrl_raw
// finds an error text, else read_vrl_response's answer, with their errors as
// Response. An answer that both read in full is read once. `expected_results`
// is room for results taken at once.
Result<VrlResponse> read_vrl_answer(std::string output, std::size_t expected_results = 0);

// Checks and completes the request, runs the module once and reads its
// answer: Rejected when it carries an error text, else the full answer
// (whatever abi it reports).
Result<VrlResponse> run_vrl_program(PluginRuntime& runtime, std::span<const std::uint8_t> module,
                                    const VrlRequest& request);

// The diagnostics as the printed answer shows them: an array of objects
// {severity, code, message, labels, notes}.
Json vrl_diagnostics_json(std::span<const VrlDiagnostic> diagnostics);

// The printed answer, pretty JSON and a line end, written without building
// its value: every field of every record, absent values as null.
std::string vrl_response_json_text(const VrlResponse& response);

}  // namespace wick
