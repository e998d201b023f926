// Whether a value fits a template parameter's type and allowed values.
#pragma once

#include <optional>
#include <string>

#include "core/json_fwd.h"

namespace wick {

struct Param;

// Nothing when `value` is accepted for `param`, else the failure text:
// "expected a <type>" or "<value> is not one of <values>".
std::optional<std::string> check_param_value(const Param& param, const Json& value);

}  // namespace wick
