#include "workcopy/settle_working_copy.h"

#include <algorithm>
#include <string>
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
#include "workcopy/update_steps.h"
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

// A journal of `root` read from `path`, checked before anything is moved:
// what the switch moves, and what it took away, goes beside its targets
// never through a link.
Result<UpdateJournal> checked_journal(const std::filesystem::path& root, Result<UpdateJournal> journal,
                                      const std::filesystem::path& path) {
  if (!journal) return blocked_copy_advice(std::move(journal).error(), root);
  if (Status safe = check_journal_targets(root, *journal); !safe) {
    return blocked_copy_advice(std::move(safe).error().context("refusing the journal " + path.string()), root);
  }
  return journal;
}

// Stages in `.glimmerwick` whose switch was made but whose taken files
// are not all released yet: a writer killed after its journal was set
// aside.
std::vector<std::string> stages_awaiting_release(const std::filesystem::path& root) {
  std::vector<std::string> stages;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(root / kMarkerDir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (is_stage_name(name) && it->is_directory(type_ec) && !it->is_symlink(type_ec) && awaits_release(root, name)) {
      stages.push_back(name);
    }
  }
  std::sort(stages.begin(), stages.end());
  return stages;
}

// Releases what such a writer took away. Gives the files kept beside
// their targets, by it or now.
Result<CompletedUpdate> complete_release(const std::filesystem::path& root, const std::string& stage) {
  WICK_ASSIGN(const UpdateJournal journal,
              checked_journal(root, read_set_aside_journal(root, stage), root / set_aside_journal_relative(stage)));
  const UpdateStepHook no_hook;
  StepGate gate(no_hook);
  Result<KeptSaves> released = release_switched_update(root, journal, gate);
  if (!released) {
    return half_done_advice(std::move(released).error().context("completing the interrupted " + journal.what),
                            journal.what, root, stage);
  }
  return CompletedUpdate{journal.what, kept_during(root, stage, *released)};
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

Result<SettledUpdates> settle_working_copy(const std::filesystem::path& root) {
  SettledUpdates settled;
  for (const std::string& stage : stages_awaiting_release(root)) {
    WICK_ASSIGN(CompletedUpdate released, complete_release(root, stage));
    if (!released.kept.empty()) settled.completed.push_back(std::move(released));
  }
  if (has_update_journal(root)) {
    WICK_ASSIGN(UpdateJournal journal, checked_journal(root, read_update_journal(root), update_journal_path(root)));
    const bool quiet = is_record_refresh(root / kMarkerDir / journal.stage, journal);
    const UpdateStepHook no_hook;
    StepGate gate(no_hook);
    // Its first look was the killed writer's: every target is read again.
    // The switch's warning is told after the update it completed.
    const NoteSink warn = [&settled](const std::string& line) { settled.warning = line; };
    Result<KeptSaves> finished = switch_update(root, journal, gate, TargetWatch::unlooked(journal.expected), warn);
    if (!finished) {
      return half_done_advice(std::move(finished).error().context("completing the interrupted " + journal.what),
                              journal.what, root, journal.stage);
    }
    // The killed or failed writer's kept files too, from their record.
    CompletedUpdate completed{journal.what, kept_during(root, journal.stage, *finished)};
    if (!quiet || !completed.kept.empty()) settled.completed.push_back(std::move(completed));
  }
  remove_marker_leftovers(root);
  return settled;
}

}  // namespace wick
