#include "output/detail_block.h"

#include <algorithm>

#include "output/terminal_text.h"

namespace wick {

std::string format_fields(const std::vector<DetailPair>& pairs) {
  std::size_t width = 0;
  for (const DetailPair& pair : pairs) width = std::max(width, pair.label.size());
  return format_aligned_fields(pairs, width);
}

std::string format_aligned_fields(const std::vector<DetailPair>& pairs, std::size_t width) {
  std::string out;
  write_aligned_fields(pairs, width, out);
  return out;
}

void write_aligned_fields(std::span<const DetailPair> pairs, std::size_t width, std::string& out) {
  std::string escaped;
  for (const DetailPair& pair : pairs) {
    out += pair.label;
    out += ':';
    // A label longer than the width still gets its one space.
    out.append(width > pair.label.size() ? width - pair.label.size() : 0, ' ');
    out += ' ';
    out += terminal_view(pair.value, escaped, pair.line_feeds);
    out += '\n';
  }
}

}  // namespace wick
