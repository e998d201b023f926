// One collected Beat input as an Elastic Agent input instance; log inputs
// become filestream inputs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/json.h"

namespace wick {

// What every input of one configuration shares.
struct InputSetting {
  std::string_view instance_slug;
  bool prefix_ids = false;
  const Json* processors = nullptr;    // the configuration's processor list
  const std::string* route = nullptr;  // the route's name, when one was made
};

// The stream settings of a log input (its `type` and `enabled` already
// removed) as a filestream input's, with a warning per option left behind.
// A boolean option the Beat would refuse fails it.
Result<Json> log_to_filestream(std::string_view label, Json old, std::vector<std::string>& warnings);

using BeatInputEntry = std::pair<std::string, Json>;

// The instance key ("inputs.{id}") and instance value of the input at
// `position` (counted from 1) read from `source`; nothing when it is skipped.
// An `enabled` or other boolean option the Beat would refuse fails it.
Result<std::optional<BeatInputEntry>> convert_beat_input(const InputSetting& setting, std::string_view source,
                                                         std::size_t position, Json input,
                                                         std::vector<std::string>& warnings);

}  // namespace wick
