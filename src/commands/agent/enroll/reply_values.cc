#include "commands/agent/enroll/reply_values.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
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

// A quoted value means the same to a shell and to a service manager when
// nothing inside it ends, escapes or expands: in single quotes anything
// printable but the quote; in double quotes neither '$', '`' nor '\'.
bool is_quoted_env_value(std::string_view value) {
  if (value.size() < 2 || value.front() != value.back()) return false;
  const char quote = value.front();
  if (quote != '"' && quote != '\'') return false;
  for (char c : value.substr(1, value.size() - 2)) {
    if (c < ' ' || c > '~' || c == quote) return false;
    if (quote == '"' && (c == '$' || c == '`' || c == '\\')) return false;
  }
  return true;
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
  if (equals != std::string_view::npos && is_env_name(line.substr(0, equals))) {
    const std::string_view value = line.substr(equals + 1);
    if (const std::optional<std::string> stop = shell_assignment_problem(line.substr(0, equals), unquoted(value))) {
      return " sets " + *stop;
    }
    if (is_quoted_env_value(value)) return std::nullopt;
    if (is_shell_word_text(value)) {
      const std::optional<std::string> bare = bare_env_value_problem(value);
      if (!bare) return std::nullopt;
      return "'s value " + *bare;
    }
  }
  return " is neither a comment nor NAME=VALUE with a plain or quoted value";
}

// A decimal number without leading zeros (bash reads "010" as octal and
// stops at "08"), for OPTIND up to kLargestShellInteger.
bool is_plain_shell_integer(std::string_view name, std::string_view text) {
  if (text.empty() || !std::ranges::all_of(text, is_ascii_digit)) return false;
  if (text.size() > 1 && text.front() == '0') return false;
  if (name != "OPTIND") return true;
  return text.size() < kLargestShellInteger.size() ||
         (text.size() == kLargestShellInteger.size() && text <= kLargestShellInteger);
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
    const std::string bound = name == "OPTIND" ? " up to " + std::string(kLargestShellInteger) : "";
    return std::string(name) + " to other than a whole number without leading zeros" + bound +
           ", which a shell may stop at or run a command from";
  }
  if (name == kTracePromptVariable && value.find_first_of(kPromptExpansionChars) != std::string_view::npos) {
    return std::string(name) +
           " to a value holding '$', '`' or '\\', which a shell tracing its commands expands before each, running "
           "what it names";
  }
  return std::nullopt;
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
      value = std::string(unquoted(line.substr(name.size() + 1)));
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
