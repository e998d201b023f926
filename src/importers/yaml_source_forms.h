// What the YAML library does not keep of a node, read back from the source
// text at the node's position, and the one repair its escapes need.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace wick {

// Whether a folded block scalar with keep chomping (">+", ">2+", ">+2")
// begins at `pos`, after any anchor and tag the node carries.
bool is_folded_keep_at(std::string_view text, std::size_t pos);

// The text of a plain null written at `pos` ("~", "null", "Null" or "NULL"),
// or nothing for a node written without any text.
std::optional<std::string> null_text_at(std::string_view text, std::size_t pos);

// The library hands the escapes \N and \_ over as the lone bytes 0x85 and
// 0xA0, not as UTF-8. In a text read from UTF-8 no other byte stands alone,
// so each byte outside a valid sequence is taken for its code point.
std::string with_escapes_as_utf8(std::string text);

}  // namespace wick
