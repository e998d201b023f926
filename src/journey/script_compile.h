// Compiling a journey script with the embedded JavaScript engine, without
// running any of it. The engine itself is in the module wickctl-engine.so,
// loaded on the first check.
#pragma once

#include <optional>
#include <string_view>

#include "journey/script_error.h"

namespace wick {

// The compile failure of `script` as file "journey.js", or nullopt when it
// compiles. Runs on a thread of its own with a context of its own (a 64 MiB
// heap) that is gone when it returns; nothing of the script is executed.
// An engine that cannot start gives "the script engine could not start"
// (followed by the reason when the module cannot be loaded).
std::optional<ScriptError> compile_journey_script(std::string_view script);

}  // namespace wick
