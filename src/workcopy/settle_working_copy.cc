#include "workcopy/settle_working_copy.h"

#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "workcopy/blocked_copy_advice.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/kept_save.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/target_watch.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/update_switch.h"
#include "workcopy/update_targets.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// A journal of a refresh of the record of unchanged files alone: work the
// operator never asked for.
bool is_record_refresh(const std::filesystem::path& stage, const UpdateJournal& journal) {
  if (journal.what != kCleanFilesRefresh || !journal.write.empty() || !journal.remove.empty()) return false;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(stage, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename() != "clean-files") return false;
  }
  return !ec;
}

// The journal of `root`, read and checked before anything is moved.
Result<UpdateJournal> journal_to_complete(const std::filesystem::path& root) {
  Result<UpdateJournal> journal = read_update_journal(root);
  if (!journal) return blocked_copy_advice(std::move(journal).error(), root);
  Status safe = check_journal_targets(root, *journal);
  if (!safe) {
    return blocked_copy_advice(
        std::move(safe).error().context("refusing the journal " + update_journal_path(root).string()), root);
  }
  return journal;
}

}  // namespace

KeptSaves kept_during(const std::filesystem::path& root, std::string_view stage, const KeptSaves& seen) {
  Result<std::vector<RecordedKeptSave>> recorded = recorded_kept_saves(root);
  KeptSaves kept = recorded ? kept_saves_of_update(*recorded, stage) : KeptSaves();
  for (const KeptSave& save : seen) {
    if (std::find(kept.begin(), kept.end(), save) == kept.end()) kept.push_back(save);
  }
  return kept;
}

bool needs_settling(const std::filesystem::path& root) {
  return has_update_journal(root) || has_marker_leftovers(root);
}

Result<std::optional<std::string>> settle_working_copy(const std::filesystem::path& root) {
  std::optional<std::string> note;
  if (has_update_journal(root)) {
    WICK_ASSIGN(UpdateJournal journal, journal_to_complete(root));
    const bool quiet = is_record_refresh(root / kMarkerDir / journal.stage, journal);
    const UpdateStepHook no_hook;
    StepGate gate(no_hook);
    // Its first look was the killed writer's: every target is read again.
    Result<KeptSaves> finished = switch_update(root, journal, gate, TargetWatch::unlooked(journal.expected));
    if (!finished) {
      return half_done_advice(std::move(finished).error().context("completing the interrupted " + journal.what),
                              journal.what, root);
    }
    // The killed or failed writer's kept files too, from their record.
    const KeptSaves kept = kept_during(root, journal.stage, *finished);
    if (!quiet || !kept.empty()) note = "note: completed an interrupted " + journal.what + " in " + root.string();
    for (const KeptSave& save : kept) *note += "\n" + kept_save_warning(save);
  }
  remove_marker_leftovers(root);
  return note;
}

}  // namespace wick
