// Replacing the records of a pushed object (an inventory connection, a
// target set) with the bytes of a local CSV or JSON file.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// "text/csv" when the file name's extension (the text after its last ".",
// a leading "." alone giving none) is "csv" in any letter case, else
// "application/json".
std::string_view push_content_type(std::string_view file);

// POSTs the file (joined to the context's directory) unchanged to
// `{resource_path}/push`, "?dry_run=true" on a dry run, and prints the
// reply: the effect of a dry run, else the connection run it started.
// Gives 3 when the push is held (or would be), else 0; a run state that
// cannot be read fails after the run was printed (run_is_held), and a reply
// that is no JSON object before anything is printed.
Result<int> push_from_file(const CommandContext& ctx, std::string_view resource_path, const std::string& file,
                           bool dry_run);

// The reply of a dry-run push: its effect, and whether the run would be
// held.
Status render_push_effect(const CommandContext& ctx, const Json& reply, bool held);

// The reply of a push that started a connection run: the run, as received
// in JSON mode.
Status render_connection_run(const CommandContext& ctx, const Json& reply);

}  // namespace wick
