// Table-mode texts of a change set: its validation verdict and its web
// link.
#pragma once

#include <string>

#include "api/http_transport.h"
#include "core/json_fwd.h"

namespace wick {

// One line per finding of validation.diagnostics, then
// "CS-{}: validation passed|failed".
std::string format_change_set_validation(const Json& change_set, bool passed);

// "{server}/change-sets/{number}", the server without trailing "/" (empty
// when none is configured), the number as its JSON text.
std::string change_set_link(const HttpTransport& client, const Json& number);

}  // namespace wick
