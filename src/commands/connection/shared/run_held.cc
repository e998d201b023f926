/*
 * Reads a run's state into a yes, a no or an error. The near-match test runs last, so that a
 * doubtful spelling of held becomes an error instead of a plain no.
 */
#include "commands/connection/shared/run_held.h"

#include <string>
#include <string_view>

#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "core/unicode.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

constexpr std::string_view kHeld = "held";

// "HELD", " held", "held\n", "held (by ann)": a person reads each as held.
bool reads_as_held(std::string_view state) {
  // Only the first four bytes after the blanks are compared, so "heldover" matches while "unheld"
  // and "hel" do not.
  const std::string_view start = trim_start(state);
  return start.size() >= kHeld.size() && equal_ignoring_ascii_case(start.substr(0, kHeld.size()), kHeld);
}

Error unreadable_state(const Json& state) {
  return Error("the run's state " + terminal_text(to_json_compact(state)) + " cannot be read");
}

}  // namespace

Result<bool> run_is_held(const Json& run) {
  if (!run.is_object()) return Error("the run is not a JSON object");
  const Json& state = member_or_null(run, "state");
  if (state.is_null()) return Error("the run has no state");
  if (!state.is_string()) return unreadable_state(state);
  const std::string& text = state.get_ref<const std::string&>();
  if (text == kHeld) return true;
  // Must follow the exact comparison, since "held" itself also passes this test.
  if (reads_as_held(text)) return unreadable_state(state);
  return false;
}

}  // namespace wick
