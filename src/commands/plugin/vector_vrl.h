// `vector-vrl`: a remap program run over event files in the local plug-in
// sandbox, with optional enrichment tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;
struct VrlRequest;
struct VrlResponse;

struct VectorVrlArgs {
  std::optional<std::string> version;
  std::string program;
  std::optional<std::string> time;
  std::optional<std::string> timezone;
  std::vector<std::string> tables;
  std::vector<std::string> events;
};

// 0, or 3 when the program did not compile or an event failed.
Result<int> run_vector_vrl_command(const CommandContext& ctx, const VectorVrlArgs& args);

// The request from the local files, read before anything is downloaded:
// the program, the events file by file, then the tables (split at the first
// "=", a later NAME replacing an earlier one).
Result<VrlRequest> read_vrl_request(const CommandContext& ctx, const VectorVrlArgs& args);

// The rows of a table file: a JSON array of objects, else naive CSV with a
// header line. A text that is no table gives the reason as a message.
std::variant<std::vector<Json>, std::string> read_enrichment_table(std::string_view text);

// The events of one file: one JSON value (an array gives its elements),
// else JSON lines. `path` names the file in the error of a bad line.
Result<std::vector<Json>> read_event_file(const std::string& path, std::string_view text);

// The text of an answer: diagnostics, each result, the summary line.
std::string vector_vrl_text(const VrlResponse& response);

}  // namespace wick
