// Text nested under a heading of a detail view, two spaces in.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// Appends each line of `text` as "  {line}\n". Lines end at "\n" (a "\r"
// before it is dropped); a final line end adds no empty line.
void append_indented_lines(std::string_view text, std::string& out);

}  // namespace wick
