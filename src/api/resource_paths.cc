/*
 * Each path is a fixed collection prefix followed by the id as one encoded segment, so that a
 * slash or dots in an id cannot change which resource the path names.
 */
#include "api/resource_paths.h"

#include "api/path_segment.h"

namespace wick {

std::string change_set_path(std::string_view id) { return "/api/v1/change-sets/" + encode_path_segment(id); }

std::string rollout_path(std::string_view id) { return "/api/v1/rollouts/" + encode_path_segment(id); }

std::string connection_path(std::string_view id) { return "/api/v1/connections/" + encode_path_segment(id); }

std::string target_set_path(std::string_view id) { return "/api/v1/targets/" + encode_path_segment(id); }

std::string journey_run_path(std::string_view id) { return "/api/v1/journey-runs/" + encode_path_segment(id); }

}  // namespace wick
