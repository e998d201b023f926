/*
 * Turns a change set's JSON into the validation text, findings first and verdict last, and builds
 * its web address from the transport's base URL.
 */
#include "commands/change_set_text.h"

#include "core/json.h"
#include "core/json_text.h"
#include "output/diagnostic_list.h"
#include "output/diagnostic_text.h"
#include "output/member_text.h"

namespace wick {

std::string format_change_set_validation(const Json& change_set, bool passed) {
  std::string out;
  const Json& validation = member_or_null(change_set, "validation");
  for (const Diagnostic& d : parse_diagnostics(member_or_null(validation, "diagnostics"))) {
    out += format_diagnostic(d) + "\n";
  }
  // The verdict follows the caller's flag and not the findings above it, so an error finding can
  // stand over "passed".
  out += "CS-" + member_json_text(change_set, "number") + ": validation " + (passed ? "passed" : "failed") + "\n";
  return out;
}

std::string change_set_link(const HttpTransport& client, const Json& number) {
  std::string base = client.transport_base_url().value_or("");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/change-sets/" + to_json_compact(number);
}

}  // namespace wick
