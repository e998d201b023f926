/*
 * Builds each guard through one private constructor, moving in the command's name and look.
 */
#include "workcopy/save_guard.h"

#include <utility>

namespace wick {

SaveGuard::SaveGuard(std::string running, LookedTargets look) : running_(std::move(running)), look_(std::move(look)) {}

SaveGuard SaveGuard::guarded_by(std::string running, LookedTargets look) {
  // An unnamed command becomes "update", so only replaced_by_request() builds a guard with an
  // empty running().
  if (running.empty()) running = "update";
  return SaveGuard(std::move(running), std::move(look));
}

SaveGuard SaveGuard::replaced_by_request() { return SaveGuard({}, {}); }

}  // namespace wick
