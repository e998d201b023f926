// Percent-encoding of the variable parts of request paths and queries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wick {

// Keeps A-Z, a-z, 0-9 and "*-._"; a blank becomes "%20"; every other byte
// "%XX" in upper-case hex. A whole segment "." or ".." becomes "%2E" or
// "%2E%2E", so that no name can climb to another path.
std::string encode_path_segment(std::string_view text);

// The size of encode_path_segment(text), counted without encoding it.
std::size_t encoded_path_segment_size(std::string_view text);

}  // namespace wick
