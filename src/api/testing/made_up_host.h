// The JSON text of a made-up host, numbered from 0, for benchmarks that
// list a large fleet (in process, or over HTTPS from the test server).
#pragma once

#include <string>

namespace wick {

std::string made_up_host(int index);

}  // namespace wick
