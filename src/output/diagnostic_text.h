// The one-line text of a validation finding, as printed after validation
// and under an API error.
#pragma once

#include <string>

#include "core/diagnostic.h"

namespace wick {

// "{severity} [{level}] {location}: {message} ({code})", or without the
// location part when the finding has none. No line break.
std::string format_diagnostic(const Diagnostic& diagnostic);

}  // namespace wick
