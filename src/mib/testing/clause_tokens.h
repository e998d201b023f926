// The tokens of one clause of a definition's body, found by a walk of its
// own: the oracle that the one-pass clause reader is held to.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "mib/mib_token.h"

namespace wick::testing {

// The tokens after the first word `keyword` of the body, up to the next
// clause keyword at bracket depth 0, as a part of `body`. nullopt when the
// keyword is absent.
std::optional<std::span<const MibToken>> clause_tokens(std::span<const MibToken> body, std::string_view keyword);

}  // namespace wick::testing
