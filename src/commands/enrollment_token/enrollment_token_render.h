// Install instructions printed after an enrollment token is created.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// A line that reads the token into GLIMMERWICK_ENROLLMENT_TOKEN without
// echoing it, then the enroll and service lines of the agent kind, with
// `agent_url` (the agent listener) in place. The token itself is never
// written. Kinds without lines of their own get the glimmerwick-agent line.
std::string format_enroll_snippets(std::string_view kind, std::string_view agent_url);

}  // namespace wick
