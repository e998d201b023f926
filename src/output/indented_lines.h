// Text nested under a heading of a detail view, two spaces in; and a text
// made of lines continued under the line its first one starts.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wick {

// Appends each line of `text` as "  {line}\n". Lines end at "\n" (a "\r"
// before it is dropped); a final line end adds no empty line.
void append_indented_lines(std::string_view text, std::string& out);

// The text with every line after the first indented by `indent` spaces, as
// a commit message's body sits under its header: a value made of lines
// (a description, a message) laid into a line of the program's own, whose
// further lines then never begin at the margin. Lines end at "\n"; an empty
// line stays empty, and nothing else changes.
std::string continued_lines(std::string_view text, std::size_t indent);

}  // namespace wick
