// The JSON value type without the JSON library. Headers that only pass values
// around (references, pointers, declarations) include this; the code that
// builds, reads or prints values includes core/json.h. Parsing the whole
// library costs over a second per translation unit.
#pragma once

#include <nlohmann/json_fwd.hpp>

namespace wick {

using Json = nlohmann::json;

}  // namespace wick
