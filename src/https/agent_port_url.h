// The agent listener's form of a server URL, by libcurl's URL parser.
#pragma once

#include <string>

namespace wick {

// The URL with port 8444 in place of an explicit 8443, written out by the
// same parser the HTTP client uses; empty when the text is not such a URL.
std::string agent_port_url(const std::string& text);

}  // namespace wick
