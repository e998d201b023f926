/*
 * Runs a VRL program over events in a local wasm module and prints the outcome of each event. The
 * program, event files and enrichment tables are read into one request first, so a bad local file
 * stops the command before the module is fetched. Event and table files are tried as JSON first
 * and fall back to a line format, sharing one line splitter. The response is then printed as text
 * or JSON, and the exit status is worked out from it separately.
 */
#include "commands/plugin/vector_vrl.h"

#include <map>

#include "commands/arg_files.h"
#include "commands/command_file.h"
#include "commands/plugin/module_download.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/unicode.h"
#include "output/command_context.h"
#include "output/print.h"
#include "plugin/module_cache.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

// The lines of a text split at line feeds, a carriage return before each
// line feed removed.
std::vector<std::string_view> lines_without_breaks(std::string_view text) {
  // The views point into the given text, which must outlive them. "a\r\nb" gives "a" and "b",
  // "a\n" gives "a" and an empty last line, and an empty text gives one empty line, so callers
  // skip blanks themselves. A carriage return at the very end, with no line feed after it, stays.
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    const bool had_newline = end < text.size();
    if (had_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (!had_newline) break;
    start = end + 1;
  }
  return lines;
}

// Splits at every comma with no notion of quotes, so a quoted comma still separates cells. There
// is at least one cell, and a trailing comma adds an empty one: "a, b," gives "a", "b" and "".
std::vector<std::string> csv_cells(std::string_view line) {
  std::vector<std::string> cells;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = line.find(',', start);
    std::string_view cell = line.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    cells.emplace_back(trim(cell));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return cells;
}

}  // namespace

std::variant<std::vector<Json>, std::string> read_enrichment_table(std::string_view text) {
  // Only a JSON array is taken here; any other text, even another valid JSON value, goes on to the
  // CSV reading. An empty array is a table with no rows.
  if (auto value = parse_json(text); value && value->is_array()) {
    std::vector<Json> rows;
    for (const Json& row : *value) {
      if (!row.is_object()) return std::string("a JSON table is an array of objects");
      rows.push_back(row);
    }
    return rows;
  }
  std::vector<std::string_view> lines;
  for (std::string_view line : lines_without_breaks(text)) {
    if (!trim(line).empty()) lines.push_back(line);
  }
  if (lines.empty()) return std::string("an empty table");
  const std::vector<std::string> columns = csv_cells(lines[0]);
  std::vector<Json> rows;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> cells = csv_cells(lines[i]);
    if (cells.size() != columns.size()) {
      // Rows are numbered over the non-blank lines with the header as 1, so the first data row is
      // row 2 even if blank lines come before it.
      return "row " + std::to_string(i + 1) + ": " + std::to_string(cells.size()) + " cells for " +
             std::to_string(columns.size()) + " columns";
    }
    Json row = Json::object();
    // CSV values stay strings, so a cell 5 becomes "5". If the header repeats a column name, the
    // last cell wins.
    for (std::size_t c = 0; c < cells.size(); ++c) row[columns[c]] = cells[c];
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::vector<Json>> read_event_file(const std::string& path, std::string_view text) {
  // The whole text must be tried first, since a pretty-printed object spans several lines and
  // would fail line by line. Two objects on two lines are not one JSON value, so they reach the
  // loop below.
  if (auto value = parse_json(text)) {
    if (value->is_array()) return std::vector<Json>(value->begin(), value->end());
    return std::vector<Json>{std::move(*value)};
  }
  std::vector<Json> events;
  std::size_t number = 0;
  for (std::string_view line : lines_without_breaks(text)) {
    // Counted before the blank check so that the number in an error matches the line in the file.
    ++number;
    if (trim(line).empty()) continue;
    auto value = parse_json(line);
    if (!value) return Error(path + ":" + std::to_string(number) + ": " + json_refusal(line));
    events.push_back(std::move(*value));
  }
  return events;
}

std::string vector_vrl_text(const VrlResponse& response) {
  std::string text = response.diagnostics_text;
  std::size_t errors = 0;
  for (const VrlResult& result : response.results) {
    // A dropped event shows its marker instead of any output. The error check stands apart, so an
    // error line can follow output or a marker, or be all that an event prints.
    if (result.dropped) {
      text += "# dropped (abort)\n";
    } else if (result.output) {
      text += *result.output;
      text += '\n';
    }
    if (result.error) {
      ++errors;
      text += "# error: ";
      text += *result.error;
      text += '\n';
    }
  }
  text += "# vector " + response.vector_version + " (vrl " + response.vrl_version + "): " +
          std::to_string(response.results.size()) + " event(s), " + std::to_string(errors) + " error(s)\n";
  return text;
}

Result<VrlRequest> read_vrl_request(const CommandContext& ctx, const VectorVrlArgs& args) {
  VrlRequest request;
  WICK_ASSIGN(request.program, read_text_file(command_file_path(ctx, args.program).string()));
  for (const std::string& typed : args.events) {
    const std::string path = command_file_path(ctx, typed).string();
    WICK_ASSIGN(std::string text, read_text_file(path));
    WICK_ASSIGN(std::vector<Json> events, read_event_file(path, text));
    for (Json& event : events) request.events.push_back(std::move(event));
  }
  for (const std::string& value : args.tables) {
    const std::size_t eq = value.find('=');
    // The file part may itself hold an equals sign: hosts=a=b.csv names table hosts and file
    // a=b.csv.
    if (eq == std::string::npos) return Error("--table " + value + ": expected NAME=FILE");
    WICK_ASSIGN(std::string text, read_text_file(command_file_path(ctx, value.substr(eq + 1)).string()));
    auto table = read_enrichment_table(text);
    // The variant holds a string only when the table was refused; the option text is put in front
    // to show which --table it was.
    if (auto* message = std::get_if<std::string>(&table)) return Error("--table " + value + ": " + *message);
    request.enrichment_tables[value.substr(0, eq)] = std::move(std::get<std::vector<Json>>(table));
  }
  request.default_time = args.time;
  request.timezone = args.timezone;
  return request;
}

Result<int> run_vector_vrl_command(const CommandContext& ctx, const VectorVrlArgs& args) {
  WICK_ASSIGN(const std::string version, chosen_version(ctx, args.version, "vector"));
  WICK_ASSIGN(VrlRequest request, read_vrl_request(ctx, args));
  WICK_ASSIGN(std::string module, fetch_wasm_module(ctx, "vector", version, "vrl"));
  const auto compiled = ctx.cache_dir / "wasm" / "compiled";
  WICK_TRY(ensure_dir(compiled));
  WICK_ASSIGN(VrlResponse response,
              vrl_run_task(compiled, std::vector<std::uint8_t>(module.begin(), module.end()), std::move(request)));
  // A program that did not compile fails the command even when there are no results to look at. A
  // dropped event without an error does not count as a failure.
  bool failed = !response.compiled;
  for (const VrlResult& result : response.results) failed = failed || result.error.has_value();
  if (ctx.json) {
    WICK_TRY(print_text(ctx, vrl_response_json_text(response)));
  } else {
    WICK_TRY(print_text(ctx, vector_vrl_text(response)));
  }
  return failed ? 3 : 0;
}

}  // namespace wick
