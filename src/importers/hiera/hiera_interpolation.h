// Hiera's interpolation in the values it looks up: "%{...}" in a string is
// filled in each time a host looks the key up, from that host's facts and
// variables or from other keys, so no layer can hold the value as written.
// Only the forms that read alike on every host resolve here; the forms
// Puppet's lookup refuses, whatever the host, are told apart from those it
// fills in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/json_fwd.h"

namespace wick {

// What keeps a looked-up value from reading alike on every host.
struct HieraInterpolation {
  enum class Kind {
    // An interpolation a lookup fills in for each host.
    filled,
    // One Puppet's lookup refuses wherever it looks the key up; `reason`
    // says why, in its words where it has them.
    refused,
    // A key of a hash that interpolation makes the same as another key of
    // it (`other`, as written): a lookup keeps one of the two. `reason` is
    // the key both become.
    repeated,
  };
  Kind kind = Kind::filled;
  std::string token;  // the interpolation as written ("%{facts.networking.fqdn}"), or a repeated key
  std::string path;   // the key path, within the value, of the string that holds it; for a repeated key, of its hash
  std::string reason;
  std::string other;
};

// Resolves, in every string within `value`, the value of the top-level
// `key`, keys as values: %{literal('x')} to x, Hiera's way of writing "%"
// and other text as itself, and the empty interpolations (%{}, %{::} and
// their quoted forms) to nothing, as a lookup does. Returns the first
// refusal or repeated key met, or else the first interpolation a lookup
// fills in, `value` then left partly resolved.
std::optional<HieraInterpolation> resolve_constant_interpolations(Json& value, std::string_view key);

}  // namespace wick
