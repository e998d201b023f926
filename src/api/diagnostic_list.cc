/*
 * Sorts a reply's diagnostics into those that read and those that do not, so one bad element costs
 * none of the others. Unreadable ones keep a label, the reason and whatever members still read.
 */
#include "api/diagnostic_list.h"

#include <string>

#include "api/diagnostic_reader.h"
#include "core/json.h"

namespace wick {

DiagnosticList parse_diagnostics(const Json& value) {
  DiagnosticList list;
  if (value.is_null()) return list;
  if (!value.is_array()) {
    // A lone diagnostic where a list belongs still says what it says.
    list.unreadable.push_back(
        {"diagnostics", deserialize_diagnostics(value).error().to_string(), read_diagnostic_members(value)});
    return list;
  }
  // Counts readable elements too, so the label gives the position in the array, from 1.
  std::size_t number = 0;
  for (const Json& element : value) {
    ++number;
    auto diagnostic = deserialize_diagnostic(element);
    if (diagnostic) {
      list.read.push_back(std::move(diagnostic).value());
    } else {
      list.unreadable.push_back(
          {"diagnostic " + std::to_string(number), diagnostic.error().to_string(), read_diagnostic_members(element)});
    }
  }
  return list;
}

}  // namespace wick
