/*
 * Collects pointers to an entry's non-null winner, then its overridden steps in array order; they
 * point into `entry`, which must outlive them.
 */
#include "output/explain_entry.h"

namespace wick {

std::vector<const Json*> explain_step_values(const Json& entry) {
  std::vector<const Json*> values;
  const Json& winner = member_or_null(entry, "winner");
  if (!winner.is_null()) values.push_back(&winner);
  const Json& overridden = member_or_null(entry, "overridden");
  if (overridden.is_array()) {
    for (const Json& step : overridden) values.push_back(&step);
  }
  return values;
}

}  // namespace wick
