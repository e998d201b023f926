// Where curl sends requests: the command-line client of the HTTP library
// the transport uses, run with an environment of its own for each request,
// stands for what the library does with the proxy variables.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace wick::testing {

struct CurlRequest {
  // Its whole environment: curl reads no other variable.
  std::vector<std::pair<std::string, std::string>> environment;
  std::string url;
};

// For each request, the port curl connected to as it sent it: its proxy's;
// or its target's, 0 where nothing listens there or the host has no
// address; nullopt where curl's run gave no port. Nullopt for all where
// there is no curl to run.
std::optional<std::vector<std::optional<std::uint16_t>>> curl_connected_ports(const std::vector<CurlRequest>& requests);

}  // namespace wick::testing
