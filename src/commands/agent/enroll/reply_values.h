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

// The variables bash holds as integers (but the read-only ones), SECONDS
// among them once a script has read it ("$SECONDS" makes it one): it
// evaluates a value given to one as arithmetic, where a name sets another
// variable ("A=1"), a subscript runs a command ("x[$(cmd)]"), an error
// stops the shell ("1x"), a leading zero makes an octal number ("08"
// stops it) and a number past 64 bits wraps ("9223372036854775808" is
// -9223372036854775808). dash reads OPTIND as a number and stops at what
// is none, a negative one, or one past INT_MAX.
inline constexpr std::array<std::string_view, 6> kIntegerShellVariables = {"BASHPID", "HISTCMD", "OPTIND",
                                                                           "RANDOM",  "SECONDS", "SRANDOM"};

// The largest value written for OPTIND, the one integer variable of dash.
inline constexpr std::string_view kLargestShellInteger = "2147483647";

// The largest magnitude written for bash's other integer variables, the
// largest number bash keeps as it is.
inline constexpr std::string_view kLargestBashInteger = "9223372036854775807";

// The variable whose value a shell expands while it reads on: the prompt
// of a trace, which bash, dash and bash as /bin/sh expand before each
// command they trace (`sh -x` of an init script that sources the file),
// running the commands and making the assignments it names. '$' and '`'
// expand; bash first turns its prompt escapes into text, and those escapes
// give their text quoted but for one: a '\' before an octal digit gives
// the character those digits spell unquoted ("\044" is a '$' that
// expands), while the others ("\t", the time; "\w", the directory) only
// print.
inline constexpr std::string_view kTracePromptVariable = "PS4";

// Why a shell that sources the file would stop at the line "NAME=value"
// (the value as the shell reads it, its quotes and escapes taken off) or
// do more than set NAME, as it follows "sets ": NAME one of
// kReadOnlyShellVariables; one of kIntegerShellVariables with a value
// other than a decimal number without leading zeros, a '-' before it
// allowed (not "-0"), of at most kLargestBashInteger (OPTIND: no '-', up
// to kLargestShellInteger); or kTracePromptVariable with a value holding
// '$', '`' or a '\' before an octal digit (a "\\" pair is one escape);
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
// continuing the comment onto the next line), or NAME=VALUE from the
// line's first column, NAME made of letters, digits and '_' (no leading
// digit), and VALUE, then blanks (spaces, tabs) if any, read alike by a
// shell and by a service manager (read_env_value). An "export " line is
// refused: a service manager skips it, logging the line whole. So are a
// line a shell stops at (shell_assignment_problem) and a line longer than
// kEnvLineLimit.
Result<std::string> check_reply_environment(std::string_view member, std::string_view text);

// The value after "NAME=" as a shell and a service manager both read it,
// without the blanks after it: bare, each character a shell word's
// (is_shell_word_text) or a '\' and the printable ASCII character or tab
// it stands for, without a '~' a shell would expand (at the start or after
// a ':'); in single quotes, printable ASCII or tabs but '\''; or in double
// quotes, printable ASCII or tabs but '"', '$' and '`', and a '\' only
// before a character it does not escape there, which keeps it (a '\'
// before '"', '\', '$' or '`' is refused, so that the text between the
// quotes is the value). Refused with why, as it follows "line {n}": "'s
// value begins with '~' or holds \":~\", ..." or " is neither a comment
// nor NAME=VALUE with a plain or quoted value".
Result<std::string> read_env_value(std::string_view value);

// The value a service manager gives `name` from an environment text that
// check_reply_environment accepted: that of its last assignment, as
// read_env_value reads it; nothing when no line sets it.
std::optional<std::string> env_text_value(std::string_view text, std::string_view name);

// A configuration document (TOML, YAML): UTF-8 whose only control
// characters are tab, line feed and a carriage return before a line feed.
Status check_reply_document(std::string_view member, std::string_view text);

}  // namespace wick
