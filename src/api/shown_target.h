// A request's target as messages name it. A target holds what a server or
// an operator put in it (a page cursor, an argument of the command line),
// so it can be of any size: a message shows its start and how long it is,
// and stays a line an operator can read.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wick {

// The most bytes of a target, or of a text a message quotes from a reply,
// that a message shows.
inline constexpr std::size_t kShownTargetBytes = 256;

// The text whole when it is at most kShownTargetBytes, else as many of its
// first bytes as make whole characters within them.
std::string_view shown_start(std::string_view text);

// "" for a text shown whole, else "... ({size} bytes)": what follows
// shown_start where it cut the text.
std::string shown_rest(std::string_view text);

// `base_url` and `path` joined, as a message shows them: whole up to
// kShownTargetBytes, else their start and "... ({size} bytes)", the size
// counting both. Neither is copied whole.
std::string shown_target(std::string_view base_url, std::string_view path);
inline std::string shown_target(std::string_view path) { return shown_target({}, path); }

}  // namespace wick
