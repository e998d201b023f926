#include "core/canonical_json.h"

#include "core/json.h"

namespace wick {

// Json keeps object members in a std::map, already in key order at every
// depth, so the copy is the canonical form.
Json canonical_json(const Json& value) { return value; }

}  // namespace wick
