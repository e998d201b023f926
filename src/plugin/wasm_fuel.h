// Fuel accounting for engines without an instruction count of their own:
// the module is rewritten so that a counter global, starting at the budget,
// is decremented on every function entry and every loop iteration; once it
// falls below zero the module traps, and the run reads the exported counter
// to tell that trap from others.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

// The export name of the counter global.
inline constexpr std::string_view kFuelGlobalExport = "__wick_fuel";

// The module with fuel accounting for `budget` units. Fails with a message
// when the module uses an instruction the rewriter does not know.
Result<std::vector<std::uint8_t>> instrument_fuel(std::span<const std::uint8_t> bytes, std::uint64_t budget);

}  // namespace wick
