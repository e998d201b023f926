// One sandboxed plug-in run: the request on standard input, `_start` under
// the runtime's limits, the answer taken from standard output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/error.h"
#include "plugin/module_cache.h"
#include "plugin/plugin_runtime.h"
#include "plugin/plugin_time.h"

namespace wick {

// The plug-in protocol version this host speaks.
inline constexpr std::uint32_t HOST_ABI = 1;

// The refusal of a request record whose abi is not HOST_ABI.
Error unsupported_abi(std::uint32_t abi);

// Runs the module with `request` as standard input and the wall clock fixed
// at `request_time`; returns everything it wrote to standard output (at most
// the output limit). Refuses a request over the request limit before
// anything else, and maps exits, time-outs and traps to PluginError. The
// request text becomes the sandbox's standard input as it is, and the
// output is handed over as the pipe holds it: neither is copied.
Result<std::string> run_module_output(PluginRuntime& runtime, const ModuleRef& module, std::string request,
                                      UtcTime request_time);

// Standard-error bytes as text, each invalid UTF-8 sequence replaced by
// U+FFFD.
std::string stderr_text(const std::string& pipe_contents);

}  // namespace wick
