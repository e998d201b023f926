// Where the working copy's code tells the command a line for the operator:
// a note of settling an interrupted update, or a warning of how an update
// was made. The command prints it on its standard error.
#pragma once

#include <functional>
#include <string>

namespace wick {

using NoteSink = std::function<void(const std::string&)>;

}  // namespace wick
