#include "commands/agent/enroll/reply_values.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "checks/workload_values.h"
#include "core/json.h"
#include "core/text.h"
#include "core/token_alphabet.h"
#include "core/unicode.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

Error refused(std::string_view member, const std::string& why) {
  return Error("the enrollment response's " + std::string(member) + " " + why);
}

const std::string kTooLong = "is longer than " + std::to_string(kEnvLineLimit) +
                             " bytes, past what the kernel passes to a program as one environment variable";

// A quoted value's text as a shell and a service manager read it.
std::string_view unquoted(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.front() == value.back()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Valid UTF-8 without control characters (C0, DEL, C1) but tab: text a
// terminal would show as it is.
bool is_line_text(std::string_view text) { return is_valid_utf8(text) && !needs_terminal_escape(text); }

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// What quotes or a backslash may hold: printable ASCII or a tab.
bool is_quotable(char c) { return c == '\t' || (c >= ' ' && c <= '~'); }

// The characters a backslash escapes in double quotes. Shells and systemd
// take such a backslash off; it is refused, so that the text between the
// quotes is the value, for a reader that takes no escapes too.
constexpr std::string_view kDoubleQuoteEscaped = "\"\\$`";

const std::string kNotAValue = " is neither a comment nor NAME=VALUE with a plain or quoted value";
const std::string kTilde =
    "'s value begins with '~' or holds \":~\", which a shell expands and a service manager does not";

// The quoted value at the start of `value`, read, and the rest of `value`
// after its closing quote.
std::optional<std::pair<std::string, std::string_view>> read_quoted(std::string_view value) {
  const char quote = value.front();
  std::string read;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const char c = value[i];
    if (c == quote) return std::pair(std::move(read), value.substr(i + 1));
    if (!is_quotable(c)) return std::nullopt;
    if (quote == '"') {
      if (c == '$' || c == '`') return std::nullopt;
      if (c == '\\' && (i + 1 == value.size() || kDoubleQuoteEscaped.find(value[i + 1]) != std::string_view::npos)) {
        return std::nullopt;
      }
    }
    read += c;
  }
  return std::nullopt;
}

// A bare value at the start of `value`, read up to the first blank that
// no backslash escapes; the rest of `value` from that blank. A '~' a shell
// expands (at the start, or after a ':' no backslash escapes) gives kTilde.
Result<std::pair<std::string, std::string_view>> read_bare(std::string_view value) {
  std::string read;
  bool after_colon = true;
  std::size_t i = 0;
  for (; i < value.size() && !is_blank(value[i]); ++i) {
    const char c = value[i];
    if (c == '\\') {
      // A backslash at the end of the line joins the next one to it.
      if (i + 1 == value.size() || !is_quotable(value[i + 1])) return Error(kNotAValue);
      read += value[++i];
      after_colon = false;
      continue;
    }
    if (!is_token_char(c) || is_shell_operator(c)) return Error(kNotAValue);
    if (c == '~' && after_colon) return Error(kTilde);
    after_colon = c == ':';
    read += c;
  }
  return std::pair(std::move(read), value.substr(i));
}

// Why the line is read otherwise by a shell and by a service manager, or
// may do more than set a variable, as it follows "line {n}"; nothing when
// both read it alike.
std::optional<std::string> env_line_problem(std::string_view line) {
  if (line.empty()) return std::nullopt;
  if (line.size() > kEnvLineLimit) return " " + kTooLong;
  if (line.front() == '#' && is_line_text(line)) {
    if (!line.ends_with('\\')) return std::nullopt;
    return " is a comment ending in '\\', which a service manager may continue onto the next line";
  }
  if (line.starts_with("export ")) return " begins with \"export\", which a service manager does not read";
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || !is_env_name(line.substr(0, equals))) return kNotAValue;
  const std::string_view value = line.substr(equals + 1);
  const Result<std::string> read = read_env_value(value);
  if (const std::optional<std::string> stop =
          shell_assignment_problem(line.substr(0, equals), read ? *read : std::string(unquoted(value)))) {
    return " sets " + *stop;
  }
  if (read) return std::nullopt;
  return read.error().to_string();
}

// A decimal number without leading zeros (bash reads "010" as octal and
// stops at "08"), a '-' before it allowed but for "-0", within what bash
// keeps as it is; for OPTIND without '-' and up to kLargestShellInteger.
bool is_plain_shell_integer(std::string_view name, std::string_view text) {
  const bool optind = name == "OPTIND";
  const bool negative = !optind && text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty() || !std::ranges::all_of(text, is_ascii_digit)) return false;
  if (text.size() > 1 && text.front() == '0') return false;
  if (negative && text == "0") return false;
  const std::string_view largest = optind ? kLargestShellInteger : kLargestBashInteger;
  return text.size() < largest.size() || (text.size() == largest.size() && text <= largest);
}

// Whether bash's trace of a command, printing the prompt, would expand
// something in it: a '$' or '`', or a '\' before an octal digit, which
// bash turns into the character it spells unquoted. Every other escape
// ("\\" among them) takes its character with it.
bool prompt_expands(std::string_view prompt) {
  for (std::size_t i = 0; i < prompt.size(); ++i) {
    const char c = prompt[i];
    if (c == '$' || c == '`') return true;
    if (c == '\\' && i + 1 < prompt.size()) {
      if (prompt[i + 1] >= '0' && prompt[i + 1] <= '7') return true;
      ++i;
    }
  }
  return false;
}

}  // namespace

std::optional<std::string> bare_env_value_problem(std::string_view value) {
  if (!is_shell_word_text(value)) return "is not " + std::string(kShellWordText);
  if (has_assignment_tilde(value)) {
    return "begins with '~' or holds \":~\", which a shell expands and a service manager does not";
  }
  return std::nullopt;
}

std::optional<std::string> shell_assignment_problem(std::string_view name, std::string_view value) {
  if (std::ranges::find(kReadOnlyShellVariables, name) != kReadOnlyShellVariables.end()) {
    return std::string(name) + ", read-only in bash, which as /bin/sh stops there";
  }
  if (std::ranges::find(kIntegerShellVariables, name) != kIntegerShellVariables.end() &&
      !is_plain_shell_integer(name, value)) {
    const std::string bound =
        name == "OPTIND" ? " up to " + std::string(kLargestShellInteger)
                         : " within -" + std::string(kLargestBashInteger) + " and " + std::string(kLargestBashInteger);
    return std::string(name) + " to other than a whole number without leading zeros" + bound +
           ", which a shell may stop at, run a command from or read as another number";
  }
  if (name == kTracePromptVariable && prompt_expands(value)) {
    return std::string(name) +
           " to a value holding '$', '`' or '\\' before an octal digit, which a shell tracing its commands "
           "expands before each, running what it names";
  }
  return std::nullopt;
}

Result<std::string> read_env_value(std::string_view value) {
  std::optional<std::pair<std::string, std::string_view>> read;
  if (value.starts_with('"') || value.starts_with('\'')) {
    read = read_quoted(value);
  } else {
    WICK_ASSIGN(read, read_bare(value));
  }
  if (!read || !std::ranges::all_of(read->second, is_blank)) return Error(kNotAValue);
  return std::move(read->first);
}

Result<std::string> reply_env_line(const Json& reply, std::string_view member, std::string_view name,
                                   ReplyValue presence) {
  const Json& value = member_or_null(reply, member);
  const bool text = value.is_string();
  if (presence == ReplyValue::kRequired && (!text || value.get_ref<const std::string&>().empty())) {
    return Error("the enrollment response has no " + std::string(member));
  }
  const std::string bare = text ? value.get<std::string>() : std::string();
  if (const std::optional<std::string> problem = bare_env_value_problem(bare)) return refused(member, *problem);
  if (name.size() + 1 + bare.size() > kEnvLineLimit) return refused(member, kTooLong);
  return std::string(name) + "=" + bare + "\n";
}

Result<std::string> check_reply_environment(std::string_view member, std::string_view text) {
  const std::vector<std::string_view> lines = split_text(text, '\n');
  std::string written;
  written.reserve(text.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (i + 1 < lines.size() && line.ends_with('\r')) line.remove_suffix(1);
    if (const std::optional<std::string> problem = env_line_problem(line)) {
      return refused(member, "line " + std::to_string(i + 1) + *problem);
    }
    written += line;
    if (i + 1 < lines.size()) written += '\n';
  }
  return written;
}

std::optional<std::string> env_text_value(std::string_view text, std::string_view name) {
  std::optional<std::string> value;
  for (std::string_view line : split_text(text, '\n')) {
    if (line.size() > name.size() && line.starts_with(name) && line[name.size()] == '=') {
      const std::string_view written = line.substr(name.size() + 1);
      Result<std::string> read = read_env_value(written);
      value = read ? std::move(*read) : std::string(unquoted(written));
    }
  }
  return value;
}

Status check_reply_document(std::string_view member, std::string_view text) {
  const std::vector<std::string_view> lines = split_text(text, '\n');
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string_view line = lines[i];
    if (i + 1 < lines.size() && line.ends_with('\r')) line.remove_suffix(1);
    if (!is_line_text(line)) return refused(member, "holds a control character or is not UTF-8");
  }
  return {};
}

}  // namespace wick
