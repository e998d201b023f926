// The version of this client: `--version` prints it with the commit, every
// request's user-agent carries it, and an enrolling Glimmerwick agent
// reports it.
#pragma once

#include <string_view>

namespace wick {

inline constexpr std::string_view kClientVersion = "1.0.0-rc.6";

// The short hash of the commit the program is built from, which `--version`
// shows after the version.
inline constexpr std::string_view kClientCommit = "0420129c8f84";

}  // namespace wick
