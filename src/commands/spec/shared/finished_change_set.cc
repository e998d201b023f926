/*
 * Judges a change set by its `state`; a missing or non-string one is not finished.
 */
#include "commands/spec/shared/finished_change_set.h"

#include "core/json.h"

namespace wick {

bool is_finished_change_set(const Json& change_set) {
  const Json& state = member_or_null(change_set, "state");
  return state.is_string() && (state == "merged" || state == "closed");
}

}  // namespace wick
