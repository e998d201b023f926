/*
 * Lays out labelled values in one column. format_fields measures the labels, format_aligned_fields
 * starts an empty text, and both end in write_aligned_fields, which appends the lines.
 */
#include "output/detail_block.h"

#include <algorithm>

#include "output/indented_lines.h"
#include "output/terminal_text.h"

namespace wick {

std::string format_fields(const std::vector<DetailPair>& pairs) {
  std::size_t width = 0;
  std::string escaped;
  // Measured after escaping, since an escape such as `\n` takes more columns than the byte it
  // replaces.
  for (const DetailPair& pair : pairs) width = std::max(width, terminal_view(pair.label, escaped).size());
  return format_aligned_fields(pairs, width);
}

std::string format_aligned_fields(const std::vector<DetailPair>& pairs, std::size_t width) {
  std::string out;
  write_aligned_fields(pairs, width, out);
  return out;
}

void write_aligned_fields(std::span<const DetailPair> pairs, std::size_t width, std::string& out) {
  std::string escaped_label;
  std::string escaped;
  for (const DetailPair& pair : pairs) {
    const std::string_view label = terminal_view(pair.label, escaped_label);
    out += label;
    out += ':';
    // A label longer than the width still gets its one space.
    out.append(width > label.size() ? width - label.size() : 0, ' ');
    out += ' ';
    if (pair.line_feeds == LineFeeds::Keep) {
      // The 2 counts the colon and the space: width 4 indents further lines by 6 spaces, and a
      // five-letter label with width 2 by 7.
      out += continued_lines(terminal_text(pair.value, LineFeeds::Keep), std::max(width, label.size()) + 2);
    } else {
      out += terminal_view(pair.value, escaped);
    }
    out += '\n';
  }
}

}  // namespace wick
