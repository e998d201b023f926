// The aligned detail block: the text form of one record, one line per field
// ("label:" then the value, all values starting in one column).
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "output/terminal_text.h"

namespace wick {

struct DetailPair {
  // Most often a short fixed ASCII text; a reply's member name where a
  // block shows every member, so shown through terminal_text too.
  std::string label;
  std::string value;  // shown through terminal_text
  // Most values are one line: a line feed in one is shown as `\n`, so that
  // a server cannot add a line that looks like the program's own. A value
  // made of lines by design (a description) keeps them, each line after the
  // first starting in the values' column, under the first.
  LineFeeds line_feeds = LineFeeds::Escape;
};

// Padded to the longest label.
std::string format_fields(const std::vector<DetailPair>& pairs);

// Each line: the label, ":", (width - label length) spaces, one space, the
// value and "\n". Builders that know their labels pass the longest one's
// length as `width`. The further lines of a value that keeps its line feeds
// are indented width + 2 spaces.
std::string format_aligned_fields(const std::vector<DetailPair>& pairs, std::size_t width);

// Appends the lines of `pairs` to `out`, laid out as above.
void write_aligned_fields(std::span<const DetailPair> pairs, std::size_t width, std::string& out);

}  // namespace wick
