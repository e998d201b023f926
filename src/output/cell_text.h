// The text of one table cell, made from a JSON value. Absent and empty
// values are shown as "-". Every text here is one line, whatever the value
// holds (a line feed in a string, or in a member's name, is written `\n`),
// so that the builders of lines can lay it into theirs: a reply never
// starts a line of its own.
#pragma once

#include <string>
#include <string_view>

#include "core/json_fwd.h"

namespace wick {

// The value at `field` of `record`: a JSON pointer when the field begins
// with "/", else the member of that name; "-" when nothing is there.
std::string field_text(const Json& record, std::string_view field);

// field_text, with an RFC 3339 timestamp cut to whole seconds and "Z"
// (2024-05-01T12:34:56.789+02:00 gives 2024-05-01T12:34:56Z).
std::string time_text(const Json& record, std::string_view field);

// The cell text of time_text from that of field_text: cut to whole
// seconds and "Z" where it reads as a timestamp.
void cut_time_text(std::string& text);

// field_text of a value made of lines by design (a description): a string
// with its line feeds, for a DetailPair that keeps them.
std::string field_lines(const Json& record, std::string_view field);

// null "-"; booleans "yes"/"no"; numbers as JSON; strings as single_line
// writes them ("-" when empty); arrays their elements joined with ",";
// objects their display_name when it is a string, else object_pairs_text;
// empty containers "-".
std::string value_text(const Json& value);

// key=value_text pairs in key order, joined with ",".
std::string object_pairs_text(const Json& object);

// A label selector in its object form: its compact JSON, "(all hosts)"
// when it selects everything, value_text when it is no selector.
std::string selector_text(const Json& value);

}  // namespace wick
