#include "commands/changeset/current_change_set.h"

#include "commands/command_context.h"
#include "grammar/usage_error.h"
#include "workcopy/working_copy.h"

namespace wick {

Result<std::string> change_set_or_current(const CommandContext& ctx, const std::optional<std::string>& given) {
  if (given) return *given;
  WICK_ASSIGN(std::optional<WorkingCopy> wc, find_working_copy(ctx.cwd));
  if (!wc || !wc->base.change_set) return usage_error("no change set given and the working copy has none");
  return std::to_string(wc->base.change_set->number);
}

}  // namespace wick
