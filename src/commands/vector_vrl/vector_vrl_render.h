// What `vector-vrl` prints in table mode.
#pragma once

#include <string>

namespace wick {

struct VrlResponse;

// Diagnostics, each result, the summary line.
std::string vector_vrl_text(const VrlResponse& response);

}  // namespace wick
