// `journey explore`: one request per command against an exploration session
// that the server keeps, and one printed answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "commands/journey/journey_family.h"
#include "core/error.h"
#include "core/json.h"

namespace wick {

struct CommandContext;

Result<int> run_explore_command(const CommandContext& ctx, const ExploreCommand& command);

// The session `--session` names, else the user's one open session (a GET of
// the session list); none or several are usage errors.
Result<std::string> pick_explore_session(const CommandContext& ctx, const std::optional<std::string>& session);

// Saves the reply's `screenshot` (Base64) to `file` joined to the current
// directory, making its parent directories; nothing when the reply has no
// screenshot text or no file was given. Gives the path written.
Result<std::optional<std::filesystem::path>> save_screenshot_file(const CommandContext& ctx, const Json& reply,
                                                                  const std::optional<std::string>& file);

// Saves the screenshot, prints the reply (with `screenshot_file` in JSON
// mode, a "wrote" line in table mode) and gives 0 when it passed, else 3.
Result<int> write_screenshot(const CommandContext& ctx, Json reply, const std::optional<std::string>& file);

// The start request's body; usage errors before any request except the
// reading of a --journey file.
Result<Json> explore_start_body(const CommandContext& ctx, const ExploreStart& start);

}  // namespace wick
