// One line for an error page that a server or a proxy in front of it sent
// instead of a problem body: its title, not the page.
#pragma once

#include <string>
#include <string_view>

#include "api/http_message.h"

namespace wick {

// The longest line taken from a page, in bytes; a longer one is cut at a
// character boundary and ends in "…".
inline constexpr std::size_t kHtmlPageLineLimit = 200;

// Whether a reply is an HTML page: "content-type: text/html", or a body
// that begins with "<!doctype html" or "<html", letters in any case.
bool is_html_page(const HeaderList& headers, std::string_view body);

// The text of the page's <title>, else its first line of text outside the
// tags, with runs of white space as one blank and entities left as
// written, at most kHtmlPageLineLimit bytes; empty for a page without
// text.
std::string html_page_line(std::string_view body);

}  // namespace wick
