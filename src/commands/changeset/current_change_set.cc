/*
 * Picks the change set a command acts on. Given text returns before the working copy is opened, so
 * a damaged record cannot fail a command that names its change set.
 */
#include "commands/changeset/current_change_set.h"

#include "commands/framework/command_context.h"
#include "commands/framework/working_copy_access.h"
#include "grammar/usage_error.h"
#include "workcopy/working_copy.h"

namespace wick {

Result<std::string> change_set_or_current(const CommandContext& ctx, const std::optional<std::string>& given) {
  if (given) return *given;
  // Settled first: an interrupted update may change the change set.
  WICK_ASSIGN(std::optional<OpenedWorkingCopy> opened, open_working_copy_if_any(ctx, WorkingCopyAccess::Read));
  // Having no working copy and having one without a change set end alike.
  if (!opened || !opened->wc.base.change_set) {
    return usage_error("no change set given and the working copy has none");
  }
  return std::to_string(opened->wc.base.change_set->number);
}

}  // namespace wick
