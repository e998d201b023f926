#include "commands/restore/restored_files.h"

#include <string>
#include <utility>

namespace wick {

Result<KeptSaves> write_restored_files(const std::filesystem::path& root, std::int64_t revision, const Overlay& files,
                                       LookedTargets looked, const UpdateStepHook& hook) {
  WorkingCopyUpdate update{"restore from r" + std::to_string(revision), files, std::nullopt, std::nullopt};
  update.expected = std::move(looked.expected);
  update.seen = std::move(looked.seen);
  update.running = "restore";
  return apply_working_copy_update(root, update, hook);
}

}  // namespace wick
