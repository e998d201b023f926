/*
 * Builds the plain text for one stored run and for one try reply, and turns a reply's result into
 * an exit status. The two renderers append to a single string from top to bottom and share
 * text_or; the other helpers serve the run detail. Members are read through lookups that tolerate
 * absence, so a bare `{}` still renders, with dashes, zero or nothing in the gaps.
 */
#include "commands/journey/journey_run_text.h"

#include <cstdio>

#include "commands/journey/text_member.h"
#include "core/json.h"
#include "core/unicode.h"
#include "output/cell_text.h"
#include "output/detail_block.h"
#include "output/indented_lines.h"
#include "output/table.h"

namespace wick {
namespace {

// Only a missing or non-text member takes the fallback; an empty text is kept as it is.
std::string text_or(const Json& value, std::string_view key, std::string_view fallback) {
  const std::string* text = text_member(value, key);
  return text ? *text : std::string(fallback);
}

std::string run_result_text(const Json& run) {
  std::string text = field_text(run, "result");
  if (const std::string* message = text_member(run, "message")) text += ": " + *message;
  return text;
}

// `result` wins over `outcome`, and `error` over `message`. An empty step still gives a line, a
// dash followed by a blank name.
std::string run_step_line(const Json& step) {
  const std::string* outcome = text_member(step, "result");
  if (!outcome) outcome = text_member(step, "outcome");
  std::string line = "  " + (outcome ? *outcome : std::string("-")) + " " + text_or(step, "name", "");
  if (auto ms = int64_value(member_or_null(step, "duration_ms"))) line += " (" + std::to_string(*ms) + " ms)";
  const std::string* error = text_member(step, "error");
  if (!error) error = text_member(step, "message");
  if (error) line += ": " + *error;
  return line + "\n";
}

}  // namespace

std::string render_journey_run_detail(const Json& run) {
  const auto duration = int64_value(member_or_null(run, "duration_ms"));
  // 8 is the length of the longest labels, `revision` and `duration`, so that the values line up.
  std::string text = format_aligned_fields(
      {
          {"run", field_text(run, "id")},
          {"journey", field_text(run, "journey")},
          {"runner", field_text(run, "runner")},
          {"result", run_result_text(run)},
          {"revision", field_text(run, "revision")},
          {"started", time_text(run, "started_at")},
          {"duration", duration ? std::to_string(*duration) + " ms" : "-"},
      },
      8);
  if (const Json& steps = member_or_null(run, "steps"); non_empty_array(steps)) {
    text += "\nsteps:\n";
    for (const Json& step : steps) text += run_step_line(step);
  }
  if (const Json& evidence = member_or_null(run, "evidence"); non_empty_array(evidence)) {
    static constexpr Column kColumns[] = {
        {"IDX", "idx"}, {"STEP", "step"}, {"KIND", "kind"}, {"TYPE", "media_type"}, {"SIZE", "size"}};
    text += "\nevidence:\n";
    append_indented_lines(table_of_items(evidence, kColumns), text);
  }
  return text;
}

std::string render_try_result(const Json& reply) {
  std::string text = field_text(reply, "journey") + ": " + field_text(reply, "result") + " in " +
                     std::to_string(int64_value(member_or_null(reply, "duration_ms")).value_or(0)) + " ms on " +
                     field_text(member_or_null(reply, "runner"), "name") + "\n";
  // An empty array needs no check here, as no heading is printed before the steps.
  if (const Json& steps = member_or_null(reply, "steps"); steps.is_array()) {
    std::size_t number = 0;
    for (const Json& step : steps) {
      // A 20-digit count, three spaces and the ending NUL take 24 bytes, so 32 hold any 64-bit
      // number.
      char numbered[32];
      std::snprintf(numbered, sizeof numbered, "  %02zu ", ++number);
      text += numbered + text_or(step, "result", "-") + " " + text_or(step, "name", "");
      if (auto line = int64_value(member_or_null(step, "line"))) text += " (line " + std::to_string(*line) + ")";
      if (const std::string* error = text_member(step, "error")) text += ": " + *error;
      text += "\n";
    }
  }
  if (const std::string* message = text_member(reply, "message")) text += *message + "\n";
  // Emptiness is tested before trimming: output made of white space keeps its heading and leaves
  // one empty line.
  if (const std::string* output = text_member(reply, "output"); output && !output->empty()) {
    text += "--- output\n";
    text += trim_end(*output);
    text += "\n";
  }
  return text;
}

// A missing or non-text result, or a reply that is no object, also gives 3.
int journey_exit_code(const Json& reply) {
  const std::string* result = text_member(reply, "result");
  return result && *result == "passed" ? 0 : 3;
}

}  // namespace wick
