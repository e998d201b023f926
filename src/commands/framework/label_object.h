// KEY=VALUE arguments as the JSON object a request body carries.
#pragma once

#include <span>
#include <string>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// parse_key_values, written as an object of texts in key order ({} for
// none); its usage error on the first bad argument.
Result<Json> label_object(std::span<const std::string> args);

}  // namespace wick
