// Parameter names in the snake case of metric and marker names.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// cpuUsage -> cpu_usage, HTTPCode -> h_t_t_p_code, a_B -> a__b: every ASCII
// capital but a leading one becomes '_' and its lower-case letter; all other
// characters, non-ASCII capitals included, stay as they are.
std::string camel_to_snake(std::string_view name);

}  // namespace wick
