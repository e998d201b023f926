// Where enrollment goes when no agent listener URL is given.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// The agent listener URL of a server URL: the listener answers on 8444
// where the API listens on 8443, so a URL with an explicit port 8443 gets
// port 8444 (written out in the URL parser's form, path kept). Any other
// text, a URL with the scheme's default port included, stays as written.
// Trailing '/' characters are removed in both cases. The URL parser is the
// HTTP library's, in the HTTPS module: an error when that cannot be loaded.
Result<std::string> default_agent_url(std::string_view server_url);

}  // namespace wick
