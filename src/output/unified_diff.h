// The unified diff of one spec file, as `diff` prints it.
#pragma once

#include <string>
#include <string_view>

namespace wick {

// "--- a/{path}", "+++ b/{path}", then hunks with three lines of context;
// hunks whose changes are at most six unchanged lines apart are joined. A
// line without a line end is followed by "\ No newline at end of file". Two
// texts without a differing line give the empty text (no header either).
std::string format_file_diff(std::string_view path, std::string_view old_text,
                             std::string_view new_text);

}  // namespace wick
