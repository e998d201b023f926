// A server whose certificate the client did not accept: signed by no CA it
// trusts, expired, or made out to another name.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "api/transport_failure.h"

namespace wick {

// The transport's own text, such as "SSL certificate problem: unable to
// get local issuer certificate".
class CertificateRefused final : public TransportFailure {
 public:
  explicit CertificateRefused(std::string text) : TransportFailure(std::move(text)) {}
};

// What to check, for every command but `login`, which has an option of its
// own: the CA is kept with the context that login saves.
inline constexpr std::string_view kPrivateCaHint =
    "If the server uses a private CA, log in with `wickctl login --ca-cert FILE`, or set WICKCTL_CA_CERT.";

}  // namespace wick
