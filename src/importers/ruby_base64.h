// Base64 as Ruby's String#unpack("m") decodes it, which Psych, under
// Puppet's loader, decodes !!binary with: it skips every character outside
// the alphabet, needs no padding, and stops at the first '=' that stands
// where the third or fourth character of a group would.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// Never fails: every text decodes to some bytes ("a" to none).
std::string ruby_base64_decode(std::string_view text);

}  // namespace wick
