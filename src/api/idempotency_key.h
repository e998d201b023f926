// The "idempotency-key" of a request the server must not carry out twice:
// every attempt of one request carries the same key.
#pragma once

#include <string>

namespace wick {

// A random version-4 UUID in its 36-character lower-case form.
std::string new_idempotency_key();

}  // namespace wick
