// The values of an enrollment reply that become files on the host (the
// environment files, the Vector bootstrap, logstash.yml), checked against
// the alphabet each has before anything is written or printed: a service
// manager reads these files, often as root, a shell may source them, and a
// line feed in a token would add a variable of the server's choosing.
//
// A refusal names the member and never shows its value, which may hold the
// new agent's token: "the enrollment response's {member} {why}" or "the
// enrollment response has no {member}". The command adds what became of
// the files and what to do next.
#pragma once

#include <array>
#include <cstddef>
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

// The longest line, in bytes without its line feed, written into an
// environment file. Each variable reaches the agent as one "NAME=value"
// string of its environment, which the kernel refuses to start a program
// with past MAX_ARG_STRLEN, 131,072 bytes counting the string's closing
// NUL: a longer line would leave an agent that never starts. (A service
// manager's own line limit, "currently 1 MB" in systemd.syntax(7), is far
// above it.)
inline constexpr std::size_t kEnvLineLimit = 131'071;

// The variables bash holds read-only: bash as /bin/sh (bash --posix) stops
// reading a file it sources at an assignment to one.
inline constexpr std::array<std::string_view, 6> kReadOnlyShellVariables = {"BASHOPTS", "BASH_VERSINFO", "EUID",
                                                                            "PPID",     "SHELLOPTS",     "UID"};

// The variables bash holds as integers (but the read-only ones): it
// evaluates a value given to one as arithmetic, where a name sets another
// variable ("A=1"), a subscript runs a command ("x[$(cmd)]"), an error
// stops the shell ("1x") and a leading zero makes an octal number ("08"
// stops it); it reads a whole number of any length. dash reads OPTIND as a
// number and stops at what is none, or one past INT_MAX.
inline constexpr std::array<std::string_view, 5> kIntegerShellVariables = {"BASHPID", "HISTCMD", "OPTIND", "RANDOM",
                                                                           "SRANDOM"};

// The largest value written for OPTIND, the one integer variable of dash.
inline constexpr std::string_view kLargestShellInteger = "2147483647";

// The variable whose value a shell expands while it reads on: the prompt
// of a trace, which bash, dash and bash as /bin/sh expand before each
// command they trace (`sh -x` of an init script that sources the file),
// running the commands and making the assignments it names.
inline constexpr std::string_view kTracePromptVariable = "PS4";

// The characters a shell's expansion of a prompt acts on: '$' and '`'
// expand, and bash turns a '\' escape into any character ("\044" is '$').
inline constexpr std::string_view kPromptExpansionChars = "$`\\";

// Why a shell that sources the file would stop at the line "NAME=value"
// (the value as the shell reads it, its quotes taken off) or do more than
// set NAME, as it follows "sets ": NAME one of kReadOnlyShellVariables;
// one of kIntegerShellVariables with a value other than a decimal number
// without leading zeros (for OPTIND, up to kLargestShellInteger); or
// kTracePromptVariable with a value holding one of kPromptExpansionChars;
// nothing when every shell reads on. A shell that keeps a variable for
// itself (SECONDS, RANDOM, SHLVL, _, ...) gives "$NAME" a value of its own
// but reads on, and the service manager gives the agent the line as
// written.
std::optional<std::string> shell_assignment_problem(std::string_view name, std::string_view value);

// The line "NAME=value\n" of an environment file, with the value of a reply
// member written bare: a text without a bare_env_value_problem, the line
// within kEnvLineLimit. A required member (the new agent's token) must be a
// text that is not empty, else "the enrollment response has no {member}";
// an optional one (the instance id) that is absent or no text gives an
// empty value.
enum class ReplyValue { kRequired, kOptional };
Result<std::string> reply_env_line(const Json& reply, std::string_view member, std::string_view name,
                                   ReplyValue presence);

// The text of an environment file, given back with LF line ends. Each
// line, a CR before its LF dropped (a CR at the end of the text stays, and
// is refused), is empty, a comment ('#' and text without control
// characters, not ending in '\', which older service managers take as
// continuing the comment onto the next line), or NAME=VALUE with NAME made
// of letters, digits and '_' (no leading digit) and VALUE read alike by a
// shell and by a service manager: bare (is_shell_word_text, without a '~'
// a shell would expand), in single quotes (printable ASCII but '\''), or in
// double quotes (printable ASCII but '"', '\', '$' and '`'). An "export "
// line is refused: a service manager skips it, logging the line whole. So
// are a line a shell stops at (shell_assignment_problem) and a line longer than
// kEnvLineLimit.
Result<std::string> check_reply_environment(std::string_view member, std::string_view text);

// The value a service manager gives `name` from an environment text that
// check_reply_environment accepted: that of its last assignment, without
// its quotes; nothing when no line sets it.
std::optional<std::string> env_text_value(std::string_view text, std::string_view name);

// A configuration document (TOML, YAML): UTF-8 whose only control
// characters are tab, line feed and a carriage return before a line feed.
Status check_reply_document(std::string_view member, std::string_view text);

}  // namespace wick
