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
#include "importers/unwritable_values.h"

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

// Where one collected input stands.
struct InputPlace {
  std::string_view source;  // the file
  std::string_view path;    // in the file: filebeat.inputs[0], [0] in an input file
  std::size_t position;     // among the configuration's inputs, from 1
};

// The instance key ("inputs.{id}") and instance value of the input; nothing
// when it is skipped. An `enabled` or other boolean option the Beat would
// refuse fails it. The values it carries that a spec file cannot hold are
// appended to `unwritable`, named by their place in the source.
Result<std::optional<BeatInputEntry>> convert_beat_input(const InputSetting& setting, const InputPlace& place,
                                                         Json input, std::vector<std::string>& warnings,
                                                         std::vector<UnwritableValue>& unwritable);

}  // namespace wick
