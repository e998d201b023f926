// A request's target as messages name it. A target holds what a server or
// an operator put in it (a page cursor, an argument of the command line),
// so it can be of any size: a message shows its start and how long it is,
// and stays a line an operator can read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/shown_text.h"

namespace wick {

// The most bytes of a target that a message shows: as many as of any
// outside text it quotes.
inline constexpr std::size_t kShownTargetBytes = kShownTextBytes;

// `base_url` and `path` joined, as a message shows them: whole up to
// kShownTargetBytes, else their start and "... ({size} bytes)", the size
// counting both. Neither is copied whole.
std::string shown_target(std::string_view base_url, std::string_view path);
inline std::string shown_target(std::string_view path) { return shown_target({}, path); }

}  // namespace wick
