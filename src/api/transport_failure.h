// An exchange that failed on its way: no connection, a handshake refused,
// a timeout, a connection lost before the whole reply arrived.
#pragma once

#include <string>
#include <utility>

#include "core/error.h"

namespace wick {

// The transport's own text, such as "Operation timed out after 300000
// milliseconds with 0 bytes received". Only such a failure may go
// differently when the request is sent again; one that came before
// anything was sent (no server configured, the HTTPS module missing, a
// header refused) would only come again.
class TransportFailure : public ErrorCause {
 public:
  explicit TransportFailure(std::string text) : text_(std::move(text)) {}
  std::string message() const override { return text_; }

 private:
  std::string text_;
};

}  // namespace wick
