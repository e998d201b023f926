// Two readings of a reply member that the text builders share.
#pragma once

#include <string>
#include <string_view>

#include "core/json_fwd.h"

namespace wick {

// The member when it is a string, as single_line writes it (one line), else
// the empty text.
std::string member_string(const Json& record, std::string_view member);

// The member's compact JSON text: a number as its digits, an absent member
// as null. Object references ("CS-{}", "r{}") are written with it.
std::string member_json_text(const Json& record, std::string_view member);

}  // namespace wick
