/*
 * Merges the local changes in memory first, then hands the merged changes, the new base tree and
 * the base info to the update step as one unit. The result joins the merge's outcome with the
 * files that step reports as kept.
 */
#include "workcopy/rebase_working_copy.h"

#include <string>
#include <utility>

#include "workcopy/expected_content.h"
#include "workcopy/working_copy_update.h"

namespace wick {

Result<RebasedWorkingCopy> rebase_working_copy(const std::filesystem::path& root, const SpecTree& base,
                                               const SpecTree& working, SpecTree revision, const BaseInfo& next,
                                               const NoteSink& warn, FileSystem& fs, const UpdateStepHook& hook) {
  // `revision` must be merged from here, before it is moved into the update below.
  RebasedWorkingCopy rebased{rebase_working_tree(base, working, revision, next.revision), {}};
  // Guarded by the read the merge was made from.
  SaveGuard guard =
      SaveGuard::guarded_by("rebase", LookedTargets{expected_from_tree(working, rebased.outcome.changes), {}});
  const WorkingCopyUpdate update{"rebase onto r" + std::to_string(next.revision), std::move(guard),
                                 rebased.outcome.changes, std::move(revision), next};
  WICK_ASSIGN(rebased.kept, apply_working_copy_update(root, update, warn, fs, hook));
  return rebased;
}

}  // namespace wick
