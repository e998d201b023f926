#include "commands/connection/shared/run_held.h"

#include <algorithm>
#include <string>

#include "core/json.h"
#include "core/json_text.h"
#include "core/text.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

bool is_state_name(const std::string& text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) {
    return is_ascii_lower(c) || is_ascii_digit(c) || c == '_' || c == '-';
  });
}

}  // namespace

Result<bool> run_is_held(const Json& run) {
  const Json& state = member_or_null(run, "state");
  if (state.is_null()) return false;
  if (state.is_string() && is_state_name(state.get_ref<const std::string&>())) {
    return state.get_ref<const std::string&>() == "held";
  }
  return Error("the run's state " + terminal_text(to_json_compact(state)) + " cannot be read");
}

}  // namespace wick
