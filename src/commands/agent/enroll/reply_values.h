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

#include <optional>
#include <string>
#include <string_view>

#include "core/error.h"
#include "core/json_fwd.h"

namespace wick {

// Why `value` cannot be written bare after "NAME=" into an environment
// file: "is not {kShellWordText}" (sourcing the file would run something),
// or that it has a '~' a shell expands there and a service manager does not
// (has_assignment_tilde); nothing when it can.
std::optional<std::string> bare_env_value_problem(std::string_view value);

// A value the agent's environment file cannot do without, the new agent's
// token or its instance id, written bare after "NAME=": a text that is not
// empty (else "the enrollment response has no {member}; ..."), without a
// bare_env_value_problem.
Result<std::string> required_reply_env_value(const Json& reply, std::string_view member);

// The text of an environment file, given back with LF line ends. Each
// line, a CR before its LF dropped (a CR at the end of the text stays, and
// is refused), is empty, a comment ('#' and text without control
// characters, not ending in '\', which older service managers take as
// continuing the comment onto the next line), or NAME=VALUE with NAME made
// of letters, digits and '_' (no leading digit) and VALUE read alike by a
// shell and by a service manager: bare (is_shell_word_text, without a '~'
// a shell would expand), in single quotes (printable ASCII but '\''), or in
// double quotes (printable ASCII but '"', '\', '$' and '`'). An "export "
// line is refused: a service manager skips it, logging the line whole.
Result<std::string> check_reply_environment(std::string_view member, std::string_view text);

// A configuration document (TOML, YAML): UTF-8 whose only control
// characters are tab, line feed and a carriage return before a line feed.
Status check_reply_document(std::string_view member, std::string_view text);

}  // namespace wick
