#include "workcopy/checkout.h"

#include <string>
#include <utility>

#include "workcopy/spec_tree_files.h"

namespace wick {

Result<WorkingCopy> check_out_revision(const std::filesystem::path& dir, std::int64_t revision, const SpecTree& tree,
                                       std::optional<ChangeSetRef> kept, const UpdateStepHook& hook) {
  WICK_ASSIGN(SpecTree previous, scan_spec_tree(base_tree_dir(dir)));
  WorkingCopyUpdate update{"checkout of r" + std::to_string(revision), Overlay(tree.begin(), tree.end()), tree,
                           BaseInfo{revision, std::move(kept)}};
  for (const auto& [path, bytes] : previous) {
    if (!tree.contains(path)) update.files.emplace(path, std::nullopt);
  }
  WICK_TRY(apply_working_copy_update(dir, update, hook));
  return WorkingCopy{dir, std::move(*update.base_info)};
}

}  // namespace wick
