// A wrong use of the command line found after parsing; the program ends with
// status 2.
#pragma once

#include <string>

#include "core/error.h"

namespace wick {

class UsageError final : public ErrorCause {
 public:
  explicit UsageError(std::string message) : message_(std::move(message)) {}
  std::string message() const override { return message_; }

 private:
  std::string message_;
};

// Error(UsageError(message)), for `return usage_error("...");`.
inline Error usage_error(std::string message) { return Error(UsageError(std::move(message))); }

}  // namespace wick
