// The local inputs of `vector-vrl`: the program, the event files and the
// enrichment tables, read before anything is downloaded.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;
struct VectorVrlArgs;
struct VrlRequest;

// The request from the local files: the program, the events file by file,
// then the tables (split at the first "=", a later NAME replacing an
// earlier one).
Result<VrlRequest> read_vrl_request(const CommandContext& ctx, const VectorVrlArgs& args);

// The rows of a table file: a JSON array of objects, else naive CSV with a
// header line. A text that is no table gives the reason as a message.
std::variant<std::vector<Json>, std::string> read_enrichment_table(std::string_view text);

// The events of one file, each as its compact JSON text: one JSON value (an
// array gives its elements), else JSON lines. `path` names the file in the
// error of a bad line.
Result<std::vector<std::string>> read_event_file(const std::string& path, std::string_view text);

}  // namespace wick
