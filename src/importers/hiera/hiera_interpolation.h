// Hiera's interpolation in the values it looks up: "%{...}" in a string is
// filled in each time a host looks the key up, from that host's facts and
// variables or from other keys, so no layer can hold the value as written.
// Only the forms that read alike on every host resolve here.
#pragma once

#include <optional>
#include <string>

#include "core/json_fwd.h"

namespace wick {

// An interpolation only a lookup can fill in: the token as written
// ("%{facts.networking.fqdn}") and the key path, within the value, of the
// string that holds it (empty for the value itself).
struct HieraInterpolation {
  std::string token;
  std::string path;
};

// Resolves, in every string within `value`, keys as values,
// %{literal('x')} to x, Hiera's way of writing "%" and other text as
// itself, and the empty interpolations (%{}, %{::} and their quoted forms)
// to nothing, as a lookup does. Returns the first other interpolation met,
// `value` then left partly resolved.
std::optional<HieraInterpolation> resolve_constant_interpolations(Json& value);

}  // namespace wick
