// The characters a token or an id may hold where it is printed raw for a
// script to capture, or written into a file that a shell or a service
// manager reads: nothing that ends a line or a word, quotes, escapes or
// expands.
#pragma once

#include <string_view>

namespace wick {

// Printable ASCII (0x21-0x7e) but for the quotes, backslash, '$' and '`'.
inline bool is_token_char(char c) {
  return c > ' ' && c < 0x7f && c != '"' && c != '\'' && c != '\\' && c != '$' && c != '`';
}

// Every byte is_token_char; the empty text included.
bool is_token_text(std::string_view text);

// What the alphabet allows, for messages.
inline constexpr std::string_view kTokenAlphabetText =
    "printable ASCII without white space, quotes, backslash, '$' or '`'";

// The operators that end a shell command or start another: ; & | < > ( ).
inline bool is_shell_operator(char c) { return std::string_view(";&|<>()").find(c) != std::string_view::npos; }

// A word a shell reads as it is, pasted into a command line or after
// "NAME=" in a file it sources: is_token_text, and no shell operator.
bool is_shell_word_text(std::string_view text);

// What a shell word allows, for messages.
inline constexpr std::string_view kShellWordText =
    "printable ASCII without white space, quotes, backslash, '$', '`' or any of ;&|<>()";

// Whether a shell would expand a '~' of `value` written bare after "NAME="
// (at its start, or after a ':'), which a service manager reading the same
// line keeps as it is.
bool has_assignment_tilde(std::string_view value);

// A word every shell leaves alone wherever it stands on a command line, so
// that it may be pasted into advice: ASCII letters and digits, and after the
// first character also '-', '_', '.', ':', '@' and '+'. Nothing globs,
// starts a comment or an option, or is expanded as a home directory, a
// brace list or an earlier command.
bool is_plain_word_text(std::string_view text);

}  // namespace wick
