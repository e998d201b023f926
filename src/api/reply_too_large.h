// The refusal of a reply body past the limit of its request.
#pragma once

#include <cstdint>
#include <string>

#include "core/error.h"

namespace wick {

// "the reply body is larger than 64 MiB". It is no lost connection, and
// sending the request again would only fetch the same body.
class ReplyTooLarge final : public ErrorCause {
 public:
  explicit ReplyTooLarge(std::uint64_t limit) : limit_(limit) {}
  std::string message() const override;

 private:
  std::uint64_t limit_;
};

}  // namespace wick
