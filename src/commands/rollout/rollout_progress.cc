/*
 * Builds the one-line summary of a polled rollout, stopping after the state when the current stage
 * cannot be looked up.
 */
#include "commands/rollout/rollout_progress.h"

#include <cstdint>

#include "core/json.h"
#include "output/cell_text.h"

namespace wick {

std::string rollout_progress_line(const Json& rollout) {
  const Json& state_value = member_or_null(rollout, "state");
  const std::string state = state_value.is_string() ? state_value.get<std::string>() : std::string();
  std::string line = "RO-" + member_or_null(rollout, "number").dump() + " " + state;
  const auto index = int64_value(member_or_null(rollout, "current_stage"));
  const Json& stages = member_or_null(rollout, "stages");
  // The sign is tested before the cast, because -1 as an unsigned number would be a huge index. An
  // index equal to the size, such as 2 with two stages, is already out of range.
  if (!index || *index < 0 || !stages.is_array() || static_cast<std::uint64_t>(*index) >= stages.size()) {
    return line;
  }
  const Json& stage = stages[static_cast<std::size_t>(*index)];
  line += ": stage " + field_text(stage, "name") + " " + field_text(stage, "state") + " " +
          std::to_string(int64_or_zero(member_or_null(stage, "agents_applied"))) + "/" +
          std::to_string(int64_or_zero(member_or_null(stage, "agents_total")));
  return line;
}

}  // namespace wick
