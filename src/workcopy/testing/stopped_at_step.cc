/*
 * Builds a hook that owns its step name, so it may outlive the caller's string.
 */
#include "workcopy/testing/stopped_at_step.h"

#include <string_view>
#include <utility>

namespace wick::testing {

UpdateStepHook stopped_at_step(std::string step) {
  return [step = std::move(step)](std::string_view at) { return at == step ? StepAction::Stop : StepAction::Go; };
}

}  // namespace wick::testing
