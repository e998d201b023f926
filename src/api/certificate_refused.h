// A server whose certificate the client did not accept: signed by no CA it
// trusts, expired, or made out to another name.
#pragma once

#include <string>
#include <utility>

#include "api/transport_failure.h"

namespace wick {

// The transport's own text, such as "SSL certificate problem: unable to
// get local issuer certificate".
class CertificateRefused final : public TransportFailure {
 public:
  explicit CertificateRefused(std::string text) : TransportFailure(std::move(text)) {}
};

}  // namespace wick
