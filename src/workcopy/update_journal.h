// Changing a working copy as one unit, as every later command sees it.
//
// The new working files, the new base copy and the new base.json are first
// written into a staging directory `.glimmerwick/.stage-XXXXXX` and made
// durable. Then the journal `.glimmerwick/journal.json` records the switch,
// and only then are they renamed into place, base.json last. A writer killed
// before the journal leaves the old state and a staging directory; one
// killed after it leaves a switch half made. The next command settles
// either under the working copy's exclusive lock before it looks at
// anything: it completes the journaled switch, saying so on standard error,
// and removes every staging directory and temporary file killed writers
// left in `.glimmerwick`.
//
// Writers hold the working copy's exclusive lock (working_copy_lock.h) from
// before they read the state they change until the switch is made.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "workcopy/base_info.h"
#include "workcopy/change_time_probe.h"
#include "workcopy/expected_content.h"
#include "workcopy/kept_save.h"
#include "workcopy/spec_tree.h"

namespace wick {

inline constexpr const char* kJournalRelative = ".glimmerwick/journal.json";

// The record of unchanged files as an update writes it.
struct CleanFilesWrite {
  std::string text;
  // Kept instead where the staged record shows that the file system's
  // change time does not tell every change (change_time_is_kept).
  std::string if_change_time_unkept;
  ChangeTimeCalls probe{};
};

struct WorkingCopyUpdate {
  // What the update does, for the note of a later command that completes
  // it: "checkout of r3".
  std::string what;
  // The working files to write (with their content) or remove (nullopt).
  // Files not named here are never touched.
  Overlay files;
  // The new base copy, replacing `.glimmerwick/base` whole.
  std::optional<SpecTree> base_tree;
  // The new base.json.
  std::optional<BaseInfo> base_info;
  // The new text of the record of imports (import_record.h).
  std::optional<std::string> import_record{};
  // The new record of unchanged files (clean_file_record.h). Whatever lies
  // at its place is replaced.
  std::optional<CleanFilesWrite> clean_files{};
  // What targets of `files` held when the command decided to replace or
  // remove them. One found holding anything else before the journal stops
  // the update with nothing applied; after it, its file is kept beside the
  // target (kept_save.h). Targets not named here are replaced whatever
  // they hold.
  ExpectedTargets expected{};
  // Where the command's own look found targets of `expected`, when it made
  // their expectations from that look (expect_as_now): the update's first
  // look at them is by their stamps.
  TargetSightings seen{};
  // The command, as its messages name it: "pull", "rebase", "import".
  std::string running{};
};

// The journal's record: what the update does, its staging directory (a
// name in `.glimmerwick`), the spec paths it writes (from the staging
// directory) and removes, and what those held when the update was decided
// on, for a later command to check before it completes the switch (none
// in journals of earlier versions).
struct UpdateJournal {
  std::string what;
  std::string stage;
  std::vector<std::string> write;
  std::vector<std::string> remove;
  ExpectedTargets expected{};
  std::string running{};

  bool operator==(const UpdateJournal&) const = default;
};

// The journal file's text: one line of JSON.
std::string update_journal_text(const UpdateJournal& journal);

// Reads a journal strictly, since it says which files to move where: a text
// `what` without control characters, a staging directory named as writers
// name it, and spec paths only. Anything else fails as "not a journal of a
// working-copy update".
Result<UpdateJournal> parse_update_journal(std::string_view text);

// A test's stand-in for a failure or a kill, asked before each step of an
// update ("stage", "journal", "write layers/a.toml", "base", "base.json",
// "finish" ...). Fail makes the step fail as a full disk would, and the
// writer cleans up as it does then; Stop ends the update on the spot with
// an error, leaving everything on disk as a kill there would.
enum class StepAction { Go, Fail, Stop };
using UpdateStepHook = std::function<StepAction(std::string_view step)>;

// Applies the update to the working copy at `root`. Symbolic links on the
// way to any target, and targets that are not regular files, are refused
// before anything is written. A failure before the journal leaves the old
// state; one after it leaves the journal for the next command to complete.
// The expected targets are looked at first, then again just before the
// journal is written, then each once more just before its own switch:
// gives the files found changed then and kept beside their targets.
Result<KeptSaves> apply_working_copy_update(const std::filesystem::path& root, const WorkingCopyUpdate& update,
                                            const UpdateStepHook& hook = {});

// True when `.glimmerwick` below `root` holds a journal, a staging
// directory or a temporary file: something for settle_working_copy to do.
bool needs_settling(const std::filesystem::path& root);

// Completes a journaled update and removes what killed writers left in
// `.glimmerwick`. The caller holds the exclusive lock. The journal's
// targets are checked as a new update's are, since a working copy copied
// or unpacked from elsewhere brings its journal along: one that would
// write through a symbolic link fails naming the journal, which stays. So
// does a journal that is itself a link, or one that cannot be read; each
// such failure goes on to tell the operator what to inspect and how to
// clear it, since every command stops there.
// Gives the note to show when an update the operator started was completed,
// followed by a line for each file the journal's checks kept beside its
// target; a refresh of the record of unchanged files is completed without
// one.
Result<std::optional<std::string>> settle_working_copy(const std::filesystem::path& root);

}  // namespace wick
