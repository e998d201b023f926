#include "journey/script_compile.h"

#include "engine/engine_module.h"

namespace wick {

std::optional<ScriptError> compile_journey_script(std::string_view script) {
  auto module = engine_module();
  // The check reports an engine it cannot reach as it reports one that
  // cannot start, with the reason why.
  if (!module) return ScriptError{"the script engine could not start: " + module.error().to_string(), std::nullopt};
  return (*module)->compile_script(script, script_error_line);
}

}  // namespace wick
