// Chrome Recorder selectors ("aria/Save[role=\"button\"]", "text/...",
// "xpath/...", "pierce/...", CSS, or a list descending through frames and
// shadow roots) turned into journey element selectors, with the preference
// that picks one per recorded step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "journey/element_selector.h"

namespace wick {

struct ConvertedSelector {
  ElementSelector selector;
  std::uint8_t rank = 0;  // lower is preferred
  std::string source;     // the recorder's parts joined by " >> "
};

struct StepSelector {
  ConvertedSelector chosen;
  std::vector<ConvertedSelector> alternatives;  // by rank, then recording order
};

// `parts` is a recorder selector: at least one part. Never fails.
ConvertedSelector convert_recorder_selector(const std::vector<std::string>& parts);

// The selector of a recorded step from its `selectors` member; nullopt when
// it has no usable one.
std::optional<StepSelector> choose_step_selector(const Json& step);

}  // namespace wick
