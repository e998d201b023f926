// The diagnostics that a reply carries, read leniently: what does not read
// is kept aside rather than dropped, since it may have been an error.
#pragma once

#include <vector>

#include "core/diagnostic.h"
#include "core/json_fwd.h"

namespace wick {

struct DiagnosticList {
  // The elements that read, in order.
  std::vector<Diagnostic> read;
  // The others, in order.
  std::vector<UnreadableDiagnostic> unreadable;
};

// Null gives none; an array gives each element read or kept aside; any
// other value is kept aside whole.
DiagnosticList parse_diagnostics(const Json& value);

}  // namespace wick
