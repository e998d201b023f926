#include "workcopy/checkout.h"

#include <string>
#include <utility>

#include "workcopy/file_stamp.h"
#include "workcopy/overlay.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy_update.h"

namespace wick {
namespace {

// The pull found every working file unchanged since the base revision
// before it downloaded: each file the checkout replaces or removes must
// still be, and is then expected to hold what it holds now, as this look
// found it. One that is not expects what nothing holds, for the update to
// refuse after its own checks.
Result<LookedTargets> expect_unchanged_since(const std::filesystem::path& dir, const SpecTree& previous,
                                             const Overlay& targets, FileSystem& fs) {
  LookedTargets looked;
  looked.seen.looked_at_ns = file_clock_now_ns();
  for (const auto& [path, content] : targets) {
    WICK_ASSIGN(TargetLook look, look_at_target(dir / path, fs));
    const auto base = previous.find(path);
    ExpectedContent now = ExpectedContent::matching_nothing();
    if (base == previous.end()) {
      if (look.kind == TargetLook::Kind::Absent) now = ExpectedContent::absent();
    } else if (look.kind == TargetLook::Kind::File && same_spec_content(path, look.bytes, base->second)) {
      now = ExpectedContent::of(look.bytes);
      looked.seen.stamps.emplace_hint(looked.seen.stamps.end(), path, look.stamp);
    }
    looked.expected.emplace_hint(looked.expected.end(), path, std::move(now));
  }
  return looked;
}

}  // namespace

Result<CheckedOut> check_out_revision(const std::filesystem::path& dir, std::int64_t revision, const SpecTree& tree,
                                      const NoteSink& warn, FileSystem& fs, std::optional<ChangeSetRef> kept,
                                      const UpdateStepHook& hook) {
  WICK_ASSIGN(SpecTree previous, scan_spec_tree(base_tree_dir(dir), fs));
  Overlay files(tree.begin(), tree.end());
  for (const auto& [path, bytes] : previous) {
    if (!tree.contains(path)) files.emplace(path, std::nullopt);
  }
  WICK_ASSIGN(LookedTargets looked, expect_unchanged_since(dir, previous, files, fs));
  BaseInfo next{revision, std::move(kept)};
  const WorkingCopyUpdate update{"pull of r" + std::to_string(revision),
                                 SaveGuard::guarded_by("pull", std::move(looked)), std::move(files), tree, next};
  WICK_ASSIGN(KeptSaves saves, apply_working_copy_update(dir, update, warn, fs, hook));
  return CheckedOut{WorkingCopy{dir, std::move(next)}, std::move(saves)};
}

}  // namespace wick
