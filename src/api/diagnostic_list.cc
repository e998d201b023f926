#include "api/diagnostic_list.h"

#include "api/diagnostic_reader.h"
#include "core/json.h"

namespace wick {

std::vector<Diagnostic> parse_diagnostics(const Json& value) {
  std::vector<Diagnostic> diagnostics;
  if (!value.is_array()) return diagnostics;
  for (const Json& element : value) {
    auto diagnostic = deserialize_diagnostic(element);
    if (diagnostic) diagnostics.push_back(std::move(diagnostic).value());
  }
  return diagnostics;
}

}  // namespace wick
