#include "api/html_page_line.h"

#include <optional>
#include <utility>

#include "core/text.h"

namespace wick {
namespace {

// Where `lower` (lower-case ASCII) begins in `text`, ASCII letters compared
// without case.
std::size_t find_ignoring_case(std::string_view text, std::string_view lower, std::size_t from = 0) {
  for (std::size_t at = from; at + lower.size() <= text.size(); ++at) {
    if (equal_ignoring_ascii_case(text.substr(at, lower.size()), lower)) return at;
  }
  return std::string_view::npos;
}

bool starts_with_ignoring_case(std::string_view text, std::string_view lower) {
  return text.size() >= lower.size() && equal_ignoring_ascii_case(text.substr(0, lower.size()), lower);
}

// The text with every run of white space (line ends too) as one blank,
// trimmed, and cut to the limit at a character boundary.
std::string one_line(std::string_view text) {
  std::string line;
  for (char c : trim_ascii_space(text)) {
    if (!is_ascii_space(c)) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  static constexpr std::string_view kEllipsis = "\u2026";
  if (line.size() <= kHtmlPageLineLimit) return line;
  std::size_t cut = kHtmlPageLineLimit - kEllipsis.size();
  while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
  line.resize(cut);
  return line + std::string(kEllipsis);
}

std::optional<std::string> title_of(std::string_view body) {
  const std::size_t open = find_ignoring_case(body, "<title");
  if (open == std::string_view::npos) return std::nullopt;
  const std::size_t start = body.find('>', open);
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = find_ignoring_case(body, "</title", start);
  std::string title = one_line(body.substr(start + 1, end == std::string_view::npos ? end : end - start - 1));
  if (title.empty()) return std::nullopt;
  return title;
}

// The first line of text outside the tags; every tag ends a line.
std::optional<std::string> first_text_line(std::string_view body) {
  std::string text;
  bool in_tag = false;
  for (char c : body) {
    if (in_tag) {
      in_tag = c != '>';
    } else if (c == '<') {
      in_tag = true;
      text += '\n';
    } else {
      text += c;
    }
  }
  for (std::string_view line : split_text(text, '\n')) {
    std::string shown = one_line(line);
    if (!shown.empty()) return shown;
  }
  return std::nullopt;
}

}  // namespace

bool is_html_page(const HeaderList& headers, std::string_view body) {
  if (const std::optional<std::string> type = find_header(headers, "content-type")) {
    if (starts_with_ignoring_case(trim_ascii_space(*type), "text/html")) return true;
  }
  body = trim_ascii_space(body);
  return starts_with_ignoring_case(body, "<!doctype html") || starts_with_ignoring_case(body, "<html");
}

std::string html_page_line(std::string_view body) {
  if (std::optional<std::string> title = title_of(body)) return std::move(*title);
  return first_text_line(body).value_or("");
}

}  // namespace wick
