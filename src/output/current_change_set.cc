/*
 * Picks the change set a command works on: given text is returned without calling the lookup,
 * while a lookup error passes to the caller and a missing record becomes a usage error.
 */
#include "output/current_change_set.h"

#include "api/usage_error.h"

namespace wick {

Result<std::string> change_set_or_current(const CommandContext& ctx,
                                          const std::optional<std::string>& given,
                                          const RecordedChangeSet& recorded_change_set) {
  if (given) return *given;
  WICK_ASSIGN(std::optional<ChangeSetRef> recorded, recorded_change_set(ctx.cwd));
  if (!recorded) return usage_error("no change set given and the working copy has none");
  return std::to_string(recorded->number);
}

}  // namespace wick
