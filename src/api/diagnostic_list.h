// The diagnostics that a reply carries, read leniently.
#pragma once

#include <vector>

#include "core/diagnostic.h"
#include "core/json_fwd.h"

namespace wick {

// The elements of an array that read as diagnostics, in order; the others
// are skipped. Any value that is not an array gives none.
std::vector<Diagnostic> parse_diagnostics(const Json& value);

}  // namespace wick
