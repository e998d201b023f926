// How the program reads its environment variables: through a lookup it is
// given rather than from the process, so that the variables a run answers
// to are the run's own (a test runs the program's body inside the test
// program, whose own environment is not the run's).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace wick {

// Looks a variable up: its bytes, or nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

}  // namespace wick
