/*
 * Reads the record of earlier imports, notes what the files at stake hold now, plans against that
 * state and hands the result over as one update. plan_and_write_import runs these steps in that
 * order and stops at the first that fails. write_import_plan turns the plan into entries of path
 * and content, with the new record beside them.
 */
#include "commands/import/shared/import_update.h"

#include <utility>

#include "workcopy/expected_content.h"
#include "workcopy/file_system.h"
#include "workcopy/import_record.h"
#include "workcopy/working_copy.h"
#include "workcopy/working_copy_update.h"

namespace wick {

Result<KeptSaves> write_import_plan(const std::filesystem::path& root, const std::vector<ImportTarget>& targets,
                                    const ImportPlan& plan, std::string what, SaveGuard guard, const NoteSink& warn,
                                    FileSystem& fs, const UpdateStepHook& hook) {
  WorkingCopyUpdate update{std::move(what), std::move(guard)};
  for (const ImportTarget& target : targets) update.files.emplace(target.path, target.content);
  // An entry without content stands for a removal, so writes and removals travel in the same
  // update.
  for (const std::string& path : plan.removed) update.files.emplace(path, std::nullopt);
  if (!plan.removed.empty()) update.what += ", removing " + std::to_string(plan.removed.size());
  update.import_record = import_record_text(plan.record);
  return apply_working_copy_update(root, update, warn, fs, hook);
}

Result<ImportWritten> plan_and_write_import(const std::filesystem::path& root, const ImportRun& run, std::string what,
                                            const std::filesystem::path& cwd, const NoteSink& warn, FileSystem& fs,
                                            const UpdateStepHook& hook) {
  // Reading, here and in the steps below, goes through the real file system even when the caller
  // passes another `fs`; only the write uses that one.
  WICK_ASSIGN(ImportRecord record, read_import_record(root, real_file_system()));
  // What the plan may write over or remove: the targets and, unless the
  // run removes nothing, the files of earlier imports.
  std::vector<std::string> looked_at;
  for (const ImportTarget& target : run.targets) looked_at.push_back(target.path);
  if (!run.known_by_path) {
    for (const auto& [path, entry] : record) looked_at.push_back(path);
  }
  WICK_ASSIGN(LookedTargets looked, expect_as_now(root, looked_at, real_file_system()));
  WICK_ASSIGN(ImportPlan plan, plan_import(root, base_tree_dir(root), record, run, cwd, real_file_system()));
  // The plan is only lent to the write, which leaves it whole to be moved into the result
  // afterwards.
  WICK_ASSIGN(KeptSaves kept, write_import_plan(root, run.targets, plan, std::move(what),
                                                SaveGuard::guarded_by("import", std::move(looked)), warn, fs, hook));
  return ImportWritten{std::move(plan), std::move(kept)};
}

}  // namespace wick
