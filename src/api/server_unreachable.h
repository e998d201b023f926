// A request that reached no server: no connection could be made.
#pragma once

#include <string>
#include <utility>

#include "api/transport_failure.h"

namespace wick {

// The transport's own text, such as "Failed to connect to HOST port N:
// Couldn't connect to server". The client, which tries again, adds how many
// attempts it made over how long.
class ServerUnreachable final : public TransportFailure {
 public:
  explicit ServerUnreachable(std::string text) : TransportFailure(std::move(text)) {}
};

}  // namespace wick
