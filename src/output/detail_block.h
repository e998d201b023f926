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
  std::string label;  // a short fixed ASCII text
  std::string value;  // shown through terminal_text
  // Most values are one line: a line feed in one is shown as `\n`, so that
  // a server cannot add a line that looks like the program's own. A value
  // made of lines by design (a description) keeps them.
  LineFeeds line_feeds = LineFeeds::Escape;
};

// Padded to the longest label.
std::string format_fields(const std::vector<DetailPair>& pairs);

// Each line: the label, ":", (width - label length) spaces, one space, the
// value and "\n". Builders that know their labels pass the longest one's
// length as `width`.
std::string format_aligned_fields(const std::vector<DetailPair>& pairs, std::size_t width);

// Appends the lines of `pairs` to `out`, laid out as above.
void write_aligned_fields(std::span<const DetailPair> pairs, std::size_t width, std::string& out);

}  // namespace wick
