/*
 * Takes a request's instant from its own text or else from the clock.
 */
#include "plugin/plugin_request_time.h"

namespace wick {

Result<UtcTime> settle_request_time(std::optional<std::string>& default_time) {
  if (default_time) return parse_default_time(*default_time);
  // Read once, so the result and the stored text share one reading.
  const UtcTime now = utc_now();
  default_time = format_rfc3339(now);
  return now;
}

}  // namespace wick
