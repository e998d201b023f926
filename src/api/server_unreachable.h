// A request that reached no server: no connection could be made.
#pragma once

#include <string>
#include <utility>

#include "core/error.h"

namespace wick {

// The transport's own text, such as "Failed to connect to HOST port N:
// Couldn't connect to server". The client, which tries again, adds how many
// attempts it made over how long.
class ServerUnreachable final : public ErrorCause {
 public:
  explicit ServerUnreachable(std::string text) : text_(std::move(text)) {}
  std::string message() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace wick
