// The journey script compile on SpiderMonkey, inside wickctl-engine.so; the
// program reaches it through the module's table (engine/engine_module.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "journey/script_error.h"

namespace wick::jsengine {

// See compile_journey_script; `stack_line` reads the line number from an
// exception's stack text.
std::optional<ScriptError> compile_journey_script(std::string_view script,
                                                  std::optional<std::uint32_t> (*stack_line)(std::string_view));

}  // namespace wick::jsengine
