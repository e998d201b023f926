// A secret the server shows once (a new API or enrollment token), printed
// so that standard output carries nothing but the secret: a script can
// capture it while the note still reaches the person at the terminal.
#pragma once

#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

struct CommandContext;

// The reply's `token` alone and a newline on standard output (an empty line
// when it is not a text), then `note` on standard error. The note is left
// out when the secret could not be written.
Status print_one_time_secret(const CommandContext& ctx, const Json& reply, std::string_view note);

// A `token` outside the token alphabet (core/token_alphabet.h) is refused
// before anything is printed, in either output mode: printed raw for a
// script, it could drive the terminal or the script.
Status check_one_time_secret(const Json& reply);

// The failure to show a secret the server has made, naming the new object
// so that it can be revoked: "{what} {id} was created but not shown; revoke
// it with `wickctl {command} revoke {id}`: " and the write's error. Even a
// reader that went away gets this message: a secret was lost.
Error secret_not_shown(const Error& written, std::string_view what, std::string_view command, const Json& reply);

}  // namespace wick
