// API paths of single objects; the identifying text is percent-encoded.
#pragma once

#include <string>
#include <string_view>

namespace wick {

std::string change_set_path(std::string_view id);   // /api/v1/change-sets/{}
std::string rollout_path(std::string_view id);      // /api/v1/rollouts/{}
std::string connection_path(std::string_view id);   // /api/v1/connections/{}
std::string target_set_path(std::string_view id);   // /api/v1/targets/{}
std::string journey_run_path(std::string_view id);  // /api/v1/journey-runs/{}

}  // namespace wick
