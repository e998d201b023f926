#include "workcopy/settle_working_copy.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/io_error.h"
#include "core/process_identity.h"
#include "workcopy/blocked_copy_advice.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/file_system_abilities.h"
#include "workcopy/kept_save.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/note_sink.h"
#include "workcopy/target_watch.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/update_mounts.h"
#include "workcopy/update_steps.h"
#include "workcopy/update_switch.h"
#include "workcopy/update_targets.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

// Times a journal found gone when read is looked for again.
constexpr int kMostLooks = 3;

// A journal of a refresh of the record of unchanged files alone: work the
// operator never asked for.
bool is_record_refresh(FileSystem& fs, const std::filesystem::path& stage, const UpdateJournal& journal) {
  if (journal.what != kCleanFilesRefresh || !journal.write.empty() || !journal.remove.empty()) return false;
  std::vector<std::string> names;
  if (fs.list_directory(stage, names) != 0) return false;
  return std::all_of(names.begin(), names.end(), [](const std::string& name) { return name == "clean-files"; });
}

// A journal of `root` read from `path`, checked before anything is moved:
// what the switch moves, and what it took away, goes beside its targets
// never through a link.
Result<UpdateJournal> checked_journal(FileSystem& fs, const std::filesystem::path& root, Result<UpdateJournal> journal,
                                      const std::filesystem::path& path) {
  if (!journal) return blocked_copy_advice(std::move(journal).error(), root);
  if (Status safe = check_journal_targets(root, *journal, fs); !safe) {
    return blocked_copy_advice(std::move(safe).error().context("refusing the journal " + path.string()), root);
  }
  return journal;
}

// A journal whose process still runs is that process's to complete: a
// command that reached the working copy another way than it did, and was
// not kept out by the lock, stops rather than switch the same files at
// once (a journal of this process is of a command that ended).
Status refuse_while_its_command_runs(const UpdateJournal& journal, const std::filesystem::path& path) {
  // One this command cannot look at (another PID namespace, another boot)
  // holds no longer the record that this command took (working_copy_lock.h):
  // it ended, or ended its update, and left the journal to the next.
  if (!journal.holder || *journal.holder == this_process() ||
      look_at_process(*journal.holder) != ProcessSeen::Running) {
    return {};
  }
  return Error("the update the journal " + path.string() + " records is being made by wickctl process " +
               std::to_string(journal.holder->pid) +
               ", which is still running: this command stops, so that two commands never change the working copy "
               "at once; run it again once that one has ended");
}

// A journal found and then gone when read: the command that wrote it
// removed it or set it aside since, its update ended (a FUSE view may show
// a file for a moment after it is gone beneath).
bool vanished(const Error& error) {
  const SystemFailure* failure = error.cause<SystemFailure>();
  return failure && failure->errno_value() == ENOENT;
}

// Stages in `.glimmerwick` whose switch was made but whose taken files
// are not all released yet: a writer killed after its journal was set
// aside.
std::vector<std::string> stages_awaiting_release(FileSystem& fs, const std::filesystem::path& root) {
  std::vector<std::string> names;
  fs.list_directory(root / kMarkerDir, names);
  std::vector<std::string> stages;
  for (const std::string& name : names) {
    struct stat st;
    if (is_stage_name(name) && fs.lstat(root / kMarkerDir / name, st) == 0 && S_ISDIR(st.st_mode) &&
        awaits_release(root, name, fs)) {
      stages.push_back(name);
    }
  }
  std::sort(stages.begin(), stages.end());
  return stages;
}

// Releases what such a writer took away; `warn` hears of a staging
// directory left in place. Gives the files kept beside their targets, by
// it or now.
Result<std::optional<CompletedUpdate>> complete_release(FileSystem& fs, const std::filesystem::path& root,
                                                        const std::string& stage, const NoteSink& warn) {
  Result<UpdateJournal> read = read_set_aside_journal(root, stage, fs);
  if (!read && vanished(read.error())) return std::optional<CompletedUpdate>();
  WICK_ASSIGN(const UpdateJournal journal,
              checked_journal(fs, root, std::move(read), root / set_aside_journal_relative(stage)));
  WICK_TRY(refuse_while_its_command_runs(journal, root / set_aside_journal_relative(stage)));
  if (Status mounted = check_listed_mounts(fs, root, journal); !mounted) {
    return half_done_advice(std::move(mounted).error(), journal.what, root, stage, fs);
  }
  const UpdateStepHook no_hook;
  StepGate gate(no_hook);
  Result<KeptSaves> released = release_switched_update(fs, root, journal, gate, warn);
  if (!released) {
    return half_done_advice(std::move(released).error().context("completing the interrupted " + journal.what),
                            journal.what, root, stage, fs);
  }
  return std::optional<CompletedUpdate>(CompletedUpdate{journal.what, kept_during(root, stage, *released, fs)});
}

// Completes the journal `read` from `.glimmerwick/journal.json`, adding
// what it did to `settled`.
Status complete_journal(FileSystem& fs, const std::filesystem::path& root, Result<UpdateJournal> read,
                        const NoteSink& warn, SettledUpdates& settled) {
  WICK_ASSIGN(UpdateJournal journal, checked_journal(fs, root, std::move(read), update_journal_path(root)));
  WICK_TRY(refuse_while_its_command_runs(journal, update_journal_path(root)));
  if (Status mounted = check_listed_mounts(fs, root, journal); !mounted) {
    return half_done_advice(std::move(mounted).error(), journal.what, root, journal.stage, fs);
  }
  const std::filesystem::path stage = root / kMarkerDir / journal.stage;
  const bool quiet = is_record_refresh(fs, stage, journal);
  const UpdateStepHook no_hook;
  StepGate gate(no_hook);
  // Its first look was the killed writer's: every target is read again.
  // This command may reach the working copy otherwise than the killed one
  // did (through a FUSE mount, or directly): what its file system can do
  // is asked again. A stage that is gone has nothing left to switch.
  const FileSystemAbilities can = probe_abilities(fs, stage);
  Result<UpdateJournal> seen = with_mounts_seen(fs, root, journal);
  if (!seen) {
    return half_done_advice(std::move(seen).error().context("completing the interrupted " + journal.what), journal.what,
                            root, journal.stage, fs);
  }
  journal = std::move(*seen);
  Result<KeptSaves> finished =
      switch_update(fs, can, root, journal, gate, TargetWatch::unlooked(journal.expected, fs), warn);
  if (!finished) {
    return half_done_advice(std::move(finished).error().context("completing the interrupted " + journal.what),
                            journal.what, root, journal.stage, fs);
  }
  // The killed or failed writer's kept files too, from their record.
  CompletedUpdate completed{journal.what, kept_during(root, journal.stage, *finished, fs)};
  if (!quiet || !completed.kept.empty()) settled.completed.push_back(std::move(completed));
  return {};
}

}  // namespace

KeptSaves kept_during(const std::filesystem::path& root, std::string_view stage, const KeptSaves& seen,
                      FileSystem& fs) {
  Result<std::vector<RecordedKeptSave>> recorded = recorded_kept_saves(root, fs);
  KeptSaves kept = recorded ? kept_saves_of_update(*recorded, stage) : KeptSaves();
  for (const KeptSave& save : seen) {
    if (std::find(kept.begin(), kept.end(), save) == kept.end()) kept.push_back(save);
  }
  return kept;
}

bool needs_settling(const std::filesystem::path& root, FileSystem& fs) {
  return has_update_journal(root, fs) || has_marker_leftovers(root, fs);
}

Result<SettledUpdates> settle_working_copy(const std::filesystem::path& root, FileSystem& fs) {
  SettledUpdates settled;
  // What the switches and releases word themselves is told after the
  // updates they completed.
  const NoteSink warn = [&settled](const std::string& line) { settled.notes.push_back(line); };
  for (int look = 0;; ++look) {
    for (const std::string& stage : stages_awaiting_release(fs, root)) {
      WICK_ASSIGN(std::optional<CompletedUpdate> released, complete_release(fs, root, stage, warn));
      if (released && !released->kept.empty()) settled.completed.push_back(std::move(*released));
    }
    if (!has_update_journal(root, fs)) break;
    Result<UpdateJournal> read = read_update_journal(root, fs);
    // Set aside since, its files perhaps still to release: look again. A
    // view that goes on showing it gone beneath is believed at last.
    if (!read && vanished(read.error())) {
      if (look < kMostLooks) continue;
      break;
    }
    WICK_TRY(complete_journal(fs, root, std::move(read), warn, settled));
    break;
  }
  remove_marker_leftovers(root, fs, warn);
  return settled;
}

}  // namespace wick
