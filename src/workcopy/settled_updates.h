// What settling a working copy did that the operator is to hear of: the
// updates killed or failed commands left, completed, with the files each
// kept beside their targets. The command that opened the working copy
// words it and prints it.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "workcopy/kept_save.h"

namespace wick {

struct CompletedUpdate {
  // As its journal names it: "pull of r3".
  std::string what;
  // The files kept beside their targets, by the command that left it or
  // as it was completed.
  KeptSaves kept;

  bool operator==(const CompletedUpdate&) const = default;
};

struct SettledUpdates {
  // In the order they were completed.
  std::vector<CompletedUpdate> completed;
  // The lines the switch and the releases it completed gave their
  // NoteSink (update_switch.h): told after them.
  std::vector<std::string> notes;

  bool empty() const { return completed.empty() && notes.empty(); }
  bool operator==(const SettledUpdates&) const = default;
};

// Hears what settling the working copy at `root` did, when there is
// anything to tell.
using SettledSink = std::function<void(const std::filesystem::path& root, const SettledUpdates& settled)>;

}  // namespace wick
