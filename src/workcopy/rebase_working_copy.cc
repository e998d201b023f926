#include "workcopy/rebase_working_copy.h"

#include <string>
#include <utility>

namespace wick {

Result<RebasedWorkingCopy> rebase_working_copy(const std::filesystem::path& root, const SpecTree& base,
                                               const SpecTree& working, SpecTree revision, const BaseInfo& next,
                                               const UpdateStepHook& hook) {
  RebasedWorkingCopy rebased{rebase_working_tree(base, working, revision, next.revision), {}};
  WorkingCopyUpdate update{"rebase onto r" + std::to_string(next.revision), rebased.outcome.changes,
                           std::move(revision), next};
  update.expected = expected_from_tree(working, update.files);
  update.running = "rebase";
  WICK_ASSIGN(rebased.kept, apply_working_copy_update(root, update, hook));
  return rebased;
}

}  // namespace wick
