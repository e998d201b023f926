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

// A reply without a non-empty `token` text shows nothing to store, and a
// `token` outside the token alphabet (core/token_alphabet.h) cannot be
// printed raw for a script without driving the terminal or the script:
// either is refused before anything is printed, in either output mode.
Status check_one_time_secret(const Json& reply);

// The failure to show a secret the server has made, naming the new object
// so that it can be revoked: "{what} {id} was created but not shown; revoke
// it with `wickctl {command} revoke {id}`: " and the error. The id is
// pasted into that command only when every shell leaves it as it is
// (is_plain_word_text; a negative integer would read as an option);
// otherwise the message names the object by `name`, as the user gave it,
// and points to `wickctl {command} list` for its id.
// Even a reader that went away gets this message: a secret was lost.
Error secret_not_shown(const Error& cause, std::string_view what, std::string_view command, std::string_view name,
                       const Json& reply);

}  // namespace wick
