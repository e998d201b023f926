// Diagnostics read from JSON by member name (object form) or by position
// (array form), as the server's validation returns them.
#pragma once

#include <vector>

#include "core/diagnostic.h"
#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// A Level or Severity from a JSON string "name" or a one-member object
// {"name": null}.
Result<Level> read_level(const Json& value);
Result<Severity> read_severity(const Json& value);

// One diagnostic from an object (members by name, unknown ones skipped) or
// an array (fields by position, 4 to 11 elements).
Result<Diagnostic> deserialize_diagnostic(const Json& value);

// The members of a value that may not read as a diagnostic, each read on
// its own by the rule of its field, by name or by position; none for a
// value of any other type.
DiagnosticMembers read_diagnostic_members(const Json& value);

// An array of diagnostics; the first element that fails fails the whole call.
Result<std::vector<Diagnostic>> deserialize_diagnostics(const Json& value);

}  // namespace wick
