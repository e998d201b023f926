// The steps of a working-copy update as a test sees them: a stand-in for a
// failure or a kill, asked before each step, and the names of the syncs
// made between them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"

namespace wick {

// Asked before each step of an update ("stage", "journal", "write
// layers/a.toml", "base", "base.json", "finish" ...). Fail makes the step
// fail as a full disk would, and the writer cleans up as it does then;
// Stop ends the update on the spot with an error, leaving everything on
// disk as a kill there would.
enum class StepAction { Go, Fail, Stop };
using UpdateStepHook = std::function<StepAction(std::string_view step)>;

// Asks the hook, if any, before each step.
class StepGate {
 public:
  explicit StepGate(const UpdateStepHook& hook) : hook_(hook) {}

  Status pass(std::string_view step);
  // True once the hook stopped the update as a kill would: nothing may be
  // cleaned up after that.
  bool stopped() const { return stopped_; }

 private:
  const UpdateStepHook& hook_;
  bool stopped_ = false;
};

// The hook's name of the sync of `path`: "{prefix}{path below base}",
// "{prefix}." for `base` itself.
std::string sync_step(std::string_view prefix, const std::filesystem::path& base, const std::filesystem::path& path);

// Every directory from the parent of each of `paths` up to `top`, the
// deepest first, each once: the directories to sync so that entries made
// or removed in them last.
std::vector<std::filesystem::path> directories_up_to(const std::filesystem::path& top,
                                                     const std::vector<std::filesystem::path>& paths);

}  // namespace wick
