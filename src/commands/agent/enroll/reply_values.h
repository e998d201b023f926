// The values of an enrollment reply that become files on the host (the
// environment files, the Vector bootstrap, logstash.yml), checked against
// the alphabet each has before anything is written or printed: a service
// manager reads these files, often as root, a shell may source them, and a
// line feed in a token would add a variable of the server's choosing.
//
// A refusal names the member and never shows its value, which may hold the
// new agent's token: "the enrollment response's {member} {why}; nothing was
// written, but the enrollment token may have been used".
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// A value written bare after "NAME=" into an environment file, a token or
// an id: is_shell_word_text, so that sourcing the file runs nothing. An
// absent member, or one that is no text, passes: it is written as the
// empty text.
Status check_reply_env_value(const Json& reply, std::string_view member);

// The text of an environment file, given back with LF line ends. Each
// line, a CR before its LF dropped (a CR at the end of the text stays, and
// is refused), is empty, a comment ('#' and text without control characters), or
// [export ]NAME=VALUE with NAME made of letters, digits and '_' (no
// leading digit) and VALUE read alike by a shell and by a service manager:
// bare (is_shell_word_text), in single quotes (printable ASCII but '\''),
// or in double quotes (printable ASCII but '"', '\', '$' and '`').
Result<std::string> check_reply_environment(std::string_view member, std::string_view text);

// A configuration document (TOML, YAML): UTF-8 whose only control
// characters are tab, line feed and a carriage return before a line feed.
Status check_reply_document(std::string_view member, std::string_view text);

}  // namespace wick
