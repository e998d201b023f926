// What a runnable command path does: reads or stages locally, reads,
// stages, runs or writes on the server. Each command declares it with its
// grammar; the browser assistant decides from it what it may offer.
#pragma once

#include <string_view>

namespace wick {

enum class CommandEffect { LocalRead, LocalStage, RemoteRead, RemoteStage, RemoteRun, RemoteWrite };

// "local-read", "local-stage", "remote-read", "remote-stage", "remote-run",
// "remote-write".
std::string_view effect_name(CommandEffect effect);

}  // namespace wick
