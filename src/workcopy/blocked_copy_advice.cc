/*
 * Turns the error that stopped a working-copy update into text an operator can act on. One path
 * describes an update that cannot be completed and how to clear it by hand; the other asks the
 * file system how far the update came and words its advice to match, with a hint drawn from the
 * system error number. Nothing is moved or repaired here: the functions only look at state and
 * build messages.
 */
#include "workcopy/blocked_copy_advice.h"

#include <cerrno>
#include <string>
#include <utility>

#include "core/io_error.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/update_switch.h"
#include "workcopy/working_copy.h"

namespace wick {

// Advice that fits another failure would send the operator the wrong way.
std::string_view what_to_mend(const Error& reason) {
  const SystemFailure* failure = reason.cause<SystemFailure>();
  // An error with no system failure behind it counts as 0, which no case matches, so its hint is
  // empty. The other hints begin with a space because half_done_advice appends them straight after
  // "mend what stopped it".
  switch (failure ? failure->errno_value() : 0) {
    case ENOSPC:
    case EDQUOT:
      return " (free space on its file system)";
    case EACCES:
    case EPERM:
      return " (the right to read and write there)";
    case EROFS:
      return " (its file system mounted for writing)";
    default:
      return "";
  }
}

Error blocked_copy_advice(Error reason, const std::filesystem::path& root) {
  const std::string marker = (root / kMarkerDir).string();
  return Error(
      std::move(reason).to_string() + "\nThis wickctl cannot complete the update the journal records, and " +
      "no command works in " + root.string() + " while it is there.\nInspect it, and any staging directory " + marker +
      "/" + std::string(kStagePrefix) +
      "*: an interrupted update keeps there what it had not yet moved into place. Each working file is "
      "whole, as it was before the update or as the update wrote it. Its taken/ holds the files the update took "
      "away from their places; a save written into one of them through a program that held it open is there only, "
      "and no command looks at it once the staging directory is moved: copy what you need of it back to its place "
      "first.\nTo clear it, move the journal and the staging directories out of " +
      marker +
      ". The base copy may then be the one from before or after the update, or none: compare with `wickctl status` "
      "and `wickctl diff`, or pull into a new directory with `wickctl spec pull DIR` and copy your changes "
      "there.");
}

Error half_done_advice(Error reason, std::string_view what, const std::filesystem::path& root, std::string_view stage,
                       FileSystem& fs) {
  // Built before either return below moves `reason` into its text, since the hint is read from its
  // cause.
  const std::string how_to_go_on = " completes it first and stops here until it can: mend what stopped it" +
                                   std::string(what_to_mend(reason)) + ", then run any command, `wickctl status` say.";
  // Asked before the stage: the second text says the update is done, which does not hold while the
  // journal is in place.
  if (has_update_journal(root, fs)) {
    return Error(std::move(reason).to_string() + "\nThe " + std::string(what) +
                 " is half done: some files are as it writes them, others as they were, each whole. Every wickctl "
                 "command in " +
                 root.string() + how_to_go_on);
  }
  if (awaits_release(root, stage, fs)) {
    return Error(std::move(reason).to_string() + "\nThe " + std::string(what) +
                 " is done, but the files it took away are still in its staging directory, to be looked at once "
                 "more for saves made into them. Every wickctl command in " +
                 root.string() + how_to_go_on);
  }
  // Neither a journal nor a waiting stage: the error goes back as it came, cause included.
  return reason;
}

}  // namespace wick
