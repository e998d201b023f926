/*
 * Turns the files named on the command line into one `VrlRequest`. `read_vrl_request` loads the
 * program, then the event files, then the tables, and the first failure ends the reading. It hands
 * each event text to `read_event_file` and each table text to `read_enrichment_table`. Both of
 * these try JSON first and fall back to a line format, so the content decides the format and the
 * file name does not.
 */
#include "commands/vector_vrl/vrl_inputs.h"

#include "commands/framework/arg_files.h"
#include "commands/framework/command_context.h"
#include "commands/framework/command_file.h"
#include "commands/vector_vrl/enrichment_rows.h"
#include "commands/vector_vrl/vector_vrl_family.h"
#include "core/json.h"
#include "core/unicode.h"
#include "plugin/json_record_reader.h"
#include "plugin/plugin_tasks.h"

namespace wick {
namespace {

// The lines of a text split at line feeds, a carriage return before each
// line feed removed.
std::vector<std::string_view> lines_without_breaks(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  // The bound is inclusive so that a text ending in a line feed gives a last empty line: `a\n`
  // gives `a` and an empty one.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    const bool had_newline = end < text.size();
    // A carriage return at the very end of the text, with no line feed after it, stays in the
    // line.
    if (had_newline && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (!had_newline) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::variant<std::vector<Json>, std::string> read_enrichment_table(std::string_view text) {
  if (auto value = read_json_document(text); value && value->is_array()) {
    auto rows = json_table_rows(*value);
    // Once the text is a JSON array there is no fallback: `[1,2]` is an error, not CSV. A JSON
    // value of another kind goes on to the CSV part.
    if (!rows) return rows.error().to_string();
    return std::move(*rows);
  }
  // The header is the first line that is not blank, its cells the columns.
  const std::optional<std::string_view> header = next_table_line(text);
  if (!header) return std::string("an empty table");
  std::vector<std::string> columns;
  for (std::string_view cell : table_cells(*header)) columns.emplace_back(cell);
  std::vector<Json> rows;
  for (;;) {
    // `text` is the cursor: the header has been taken off it and each call takes off one more row.
    // The count of rows so far serves to number a bad row.
    auto row = csv_table_row(columns, text, rows.size());
    if (!row) return row.error().to_string();
    // An empty optional means that the text is used up, not that a row was bad.
    if (!*row) return rows;
    rows.push_back(std::move(**row));
  }
}

Result<std::vector<std::string>> read_event_file(const std::string& path, std::string_view text) {
  // One JSON document: an array gives its elements, any other value is one
  // event. A document that does not read whole is read as JSON lines.
  std::vector<std::string> events;
  const std::size_t first = text.find_first_not_of(" \t\n\r");
  if (first != std::string_view::npos && text[first] == '[') {
    if (read_compact_elements(text, events)) return events;
    // The failed read may have added elements already. For `[1]` followed by a second line, they
    // would come before the events read line by line.
    events.clear();
  } else if (auto value = read_compact_document(text)) {
    events.push_back(std::move(*value));
    return events;
  }
  std::size_t number = 0;
  for (std::string_view line : lines_without_breaks(text)) {
    // Counted before the blank test, so that the number in an error matches the line in an editor.
    ++number;
    if (trim(line).empty()) continue;
    auto value = read_compact_document(line);
    if (!value) return Error(path + ":" + std::to_string(number) + ": " + value.error().to_string());
    events.push_back(std::move(*value));
  }
  // An empty or blank text ends here with no events, which is not an error.
  return events;
}

Result<VrlRequest> read_vrl_request(const CommandContext& ctx, const VectorVrlArgs& args) {
  VrlRequest request;
  WICK_ASSIGN(request.program, read_text_file(command_file_path(ctx, args.program).string()));
  for (const std::string& typed : args.events) {
    const std::string path = command_file_path(ctx, typed).string();
    WICK_ASSIGN(std::string text, read_text_file(path));
    WICK_ASSIGN(std::vector<std::string> events, read_event_file(path, text));
    for (std::string& event : events) request.events.push_back(std::move(event));
  }
  for (const std::string& value : args.tables) {
    // Only the first `=` splits, so `geo=b=c.json` names the table `geo` and the file `b=c.json`.
    const std::size_t eq = value.find('=');
    if (eq == std::string::npos) return Error("--table " + value + ": expected NAME=FILE");
    WICK_ASSIGN(std::string text, read_text_file(command_file_path(ctx, value.substr(eq + 1)).string()));
    auto table = read_enrichment_table(text);
    if (auto* message = std::get_if<std::string>(&table)) return Error("--table " + value + ": " + *message);
    request.enrichment_tables[value.substr(0, eq)] = std::move(std::get<std::vector<Json>>(table));
  }
  request.default_time = args.time;
  request.timezone = args.timezone;
  return request;
}

}  // namespace wick
