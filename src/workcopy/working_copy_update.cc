#include "workcopy/working_copy_update.h"

#include <string>
#include <utility>
#include <vector>

#include "core/process_identity.h"
#include "workcopy/blocked_copy_advice.h"
#include "workcopy/change_time_trust.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_access.h"
#include "workcopy/file_system_abilities.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/target_watch.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_mounts.h"
#include "workcopy/update_staging.h"
#include "workcopy/update_switch.h"
#include "workcopy/update_targets.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// The journal's record of `update`, but its staging directory: what it
// writes and removes, and what the guard expects of those targets.
UpdateJournal journal_of(const WorkingCopyUpdate& update) {
  UpdateJournal journal;
  journal.what = update.what;
  for (const auto& [path, content] : update.files) {
    (content ? journal.write : journal.remove).push_back(path);
    const auto expected = update.guard.expected().find(path);
    if (expected != update.guard.expected().end()) journal.expected.emplace(path, expected->second);
  }
  if (!journal.expected.empty()) journal.running = update.guard.running();
  journal.holder = this_process();
  return journal;
}

}  // namespace

Result<KeptSaves> apply_working_copy_update(const std::filesystem::path& root, const WorkingCopyUpdate& update,
                                            const NoteSink& warn, FileSystem& fs, const UpdateStepHook& hook) {
  // A switch still journaled would be lost with its journal.
  if (has_update_journal(root, fs)) {
    return Error("an interrupted update of " + root.string() + " is not completed yet");
  }
  WICK_TRY(check_update_targets(root, update, fs));
  UpdateJournal journal = journal_of(update);
  // What the command decided on may have changed since it looked: found
  // now, nothing is written.
  WICK_ASSIGN(TargetWatch watch,
              TargetWatch::look(root, journal.expected, fs, update.guard.seen(), update.change_time));
  if (!watch.changed_at_first_look().empty()) {
    return changed_while_running(watch.changed_at_first_look(), journal.running);
  }
  StepGate gate(hook);
  WICK_TRY(gate.pass("stage"));
  const std::filesystem::path marker = root / kMarkerDir;
  WICK_TRY(make_directories(marker, fs));
  WICK_ASSIGN(UpdateStaging staging, UpdateStaging::create(marker, gate, fs));
  // Asked once, of the directory the update moves its files from.
  const FileSystemAbilities can = probe_abilities(fs, staging.path());
  ChangeTimeTrust trust(staging.path(), fs, update.change_time);
  WICK_TRY(stage_update(staging.path(), root, update, gate, trust, fs));
  if (!journal.expected.empty()) watch.trust_stamps(trust);

  journal.stage = staging.path().filename().string();
  journal.mounts = mounts_of_targets(fs, root, journal.stage, journal_targets(journal));
  WICK_TRY(gate.pass("journal"));
  // The last look before the update is committed, by stamps where they
  // tell; a save after it is kept beside its target.
  WICK_ASSIGN(std::vector<std::string> changed, watch.changed_now(root));
  if (!changed.empty()) return changed_while_running(changed, journal.running);
  WICK_TRY(check_switch_can_be_made(root, journal, fs));
  WICK_TRY(make_mount_stages(fs, root, journal));
  WICK_TRY(write_update_journal(root, journal, fs));
  // From here on the journal owns the staging directory: a failure leaves
  // both for the next command to complete the switch with.
  staging.release();
  Result<KeptSaves> switched = switch_update(fs, can, root, journal, gate, watch, warn);
  if (switched || gate.stopped()) return switched;
  // Files kept before the failure stay where they are, named with it.
  return Error(UpdateLeftHalfDone(half_done_advice(std::move(switched).error(), journal.what, root, journal.stage, fs),
                                  kept_during(root, journal.stage, {}, fs)));
}

}  // namespace wick
