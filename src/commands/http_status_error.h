// The failure of a reply whose status the caller does not accept.
#pragma once

#include <cstdint>

#include "core/error.h"

namespace wick {

// "HTTP {status}", a plain error (exit status 1).
Error http_status_error(std::uint16_t status);

}  // namespace wick
