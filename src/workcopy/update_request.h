// What a writer asks of apply_working_copy_update (working_copy_update.h):
// the files, records and base copy it changes, and the guard of its
// targets. Apart from the function, so that the jobs the update is made of
// (staging, the checks of its targets) take it without seeing the update
// that calls them.
#pragma once

#include <optional>
#include <string>

#include "workcopy/base_info.h"
#include "workcopy/change_time_probe.h"
#include "workcopy/save_guard.h"
#include "workcopy/spec_tree.h"

namespace wick {

// The record of unchanged files as an update writes it.
struct CleanFilesWrite {
  std::string text;
  // Kept instead where the file system's change time does not tell every
  // change (change_time_trust.h).
  std::string if_change_time_unkept;
};

struct WorkingCopyUpdate {
  // What the update does, for the note of a later command that completes
  // it: "pull of r3".
  std::string what;
  // What becomes of a target saved since the command decided on it; each
  // writer chooses (save_guard.h).
  SaveGuard guard;
  // The working files to write (with their content) or remove (nullopt).
  // Files not named here are never touched.
  Overlay files{};
  // The new base copy, replacing `.glimmerwick/base` whole.
  std::optional<SpecTree> base_tree{};
  // The new base.json.
  std::optional<BaseInfo> base_info{};
  // The new text of the record of imports (import_record.h).
  std::optional<std::string> import_record{};
  // The new record of unchanged files (clean_file_record.h). Whatever lies
  // at its place is replaced.
  std::optional<CleanFilesWrite> clean_files{};
  // The calls that probe the file system's change time; a test's stand-ins
  // play file systems this machine does not have.
  ChangeTimeCalls change_time{};
};

}  // namespace wick
