// The blocking task bodies of the two plug-in commands: each creates a
// runtime with the commands' limits, runs its plug-in once and destroys the
// runtime again. A failure is the command's error value carrying the
// PluginError (its text is the PluginError's display text).
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "core/error.h"
#include "plugin/telegraf_parser.h"
#include "plugin/vrl_program.h"

namespace wick {

Result<TelegrafParseResponse> telegraf_parse_task(std::filesystem::path module_cache_dir,
                                                  std::vector<std::uint8_t> module, TelegrafParseRequest request);

Result<VrlResponse> vrl_run_task(std::filesystem::path module_cache_dir, std::vector<std::uint8_t> module,
                                 VrlRequest request);

}  // namespace wick
