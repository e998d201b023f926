// The instant a plug-in run takes as "now", shared by both plug-in kinds.
#pragma once

#include <optional>
#include <string>

#include "core/error.h"
#include "plugin/plugin_time.h"

namespace wick {

// With `default_time` set: the instant it names (the text stays as written),
// or InvalidRequest "default_time {}: {}". Unset: the current time, which is
// also written into `default_time`.
Result<UtcTime> settle_request_time(std::optional<std::string>& default_time);

}  // namespace wick
