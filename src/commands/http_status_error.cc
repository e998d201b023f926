/*
 * Writes the status as a decimal number, so 404 gives "HTTP 404".
 */
#include "commands/http_status_error.h"

#include <string>

namespace wick {

Error http_status_error(std::uint16_t status) { return Error("HTTP " + std::to_string(status)); }

}  // namespace wick
