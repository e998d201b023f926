// The warning that the API token goes to a server over plain HTTP, given
// once per command, on standard error, when the first request is sent: a
// command that sends nothing says nothing.
#pragma once

#include <memory>
#include <string>

#include "api/http_transport.h"

namespace wick {

class ByteWriter;

// `client` itself when its server is https:// or loopback, else a client
// that writes plain_http_warning (api/plain_http.h) to `stderr` before its
// first exchange that carries the API token (agent requests do not) and
// then sends through `client`. `stderr` must outlive it.
std::shared_ptr<const HttpTransport> with_plain_http_notice(std::shared_ptr<const HttpTransport> client,
                                                            ByteWriter& stderr);

}  // namespace wick
