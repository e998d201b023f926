/*
 * Walks a text line by line at "\n": one function rebuilds the lines two spaces in, the other
 * copies the text and inserts only indentation.
 */
#include "output/indented_lines.h"

namespace wick {

void append_indented_lines(std::string_view text, std::string& out) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A "\r" is dropped only before a line feed; one at the very end of the text stays.
    if (end != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out += "  ";
    out += line;
    out += '\n';
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
}

std::string continued_lines(std::string_view text, std::size_t indent) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0;;) {
    const std::size_t feed = text.find('\n', at);
    if (feed == std::string_view::npos) {
      out.append(text.substr(at));
      return out;
    }
    out.append(text.substr(at, feed + 1 - at));
    at = feed + 1;
    // No indentation goes before an empty line or after a final line feed, where it would be left
    // trailing.
    if (at < text.size() && text[at] != '\n') out.append(indent, ' ');
  }
}

}  // namespace wick
