// `login`: checks an API token against the server, stores it as a context
// and makes that context current.
#pragma once

#include <string>
#include <string_view>

#include "cli/cli_grammar.h"
#include "cli/environment.h"
#include "cli/process_io.h"
#include "core/error.h"

namespace wick {

// Every API token of the product begins with it.
inline constexpr std::string_view kApiTokenPrefix = "wkt_";

// The server comes only from --server and the token only from standard
// input; the configuration file changes only after the server accepted the
// token.
Status run_login(const LoginArgs& args, ProcessIo& io, const Environment& env);

// The token from standard input: typed at a terminal after the prompt (echo
// off), or the first line of piped input; trimmed of white space.
Result<std::string> prompt_token(ProcessIo& io, std::string_view prompt);

// The server URL's host in lower case, without port or user information;
// the whole text when it has no host.
std::string default_context_name(std::string_view server);

}  // namespace wick
