/*
 * Turns the fetched files and the earlier look at them into a single guarded update and returns
 * what applying it yields.
 */
#include "commands/restore/restored_files.h"

#include <string>
#include <utility>

namespace wick {

Result<KeptSaves> write_restored_files(const std::filesystem::path& root, std::int64_t revision, Overlay files,
                                       LookedTargets looked, const NoteSink& warn, FileSystem& fs,
                                       const UpdateStepHook& hook) {
  // The look goes into the guard, which lets the update notice files saved since; for revision 2
  // the title is "restore from r2".
  WorkingCopyUpdate update{"restore from r" + std::to_string(revision),
                           SaveGuard::guarded_by("restore", std::move(looked)), std::move(files)};
  return apply_working_copy_update(root, update, warn, fs, hook);
}

}  // namespace wick
