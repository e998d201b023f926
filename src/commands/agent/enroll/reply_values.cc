#include "commands/agent/enroll/reply_values.h"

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
  return Error("the enrollment response's " + std::string(member) + " " + why +
               "; nothing was written, but the enrollment token may have been used");
}

// Valid UTF-8 without control characters (C0, DEL, C1) but tab: text a
// terminal would show as it is.
bool is_line_text(std::string_view text) { return is_valid_utf8(text) && !needs_terminal_escape(text); }

bool is_shell_operator(char c) { return std::string_view(";&|<>()").find(c) != std::string_view::npos; }

bool is_env_value(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    for (char c : value.substr(1, value.size() - 2)) {
      if (!(c == ' ' || c == '\'' || is_token_char(c))) return false;
    }
    return true;
  }
  for (char c : value) {
    if (!is_token_char(c) || is_shell_operator(c)) return false;
  }
  return true;
}

bool is_env_line(std::string_view line) {
  if (line.empty()) return true;
  if (line.front() == '#') return is_line_text(line);
  if (line.starts_with("export ")) line.remove_prefix(7);
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return false;
  return is_env_name(line.substr(0, equals)) && is_env_value(line.substr(equals + 1));
}

}  // namespace

Status check_reply_token(const Json& reply, std::string_view member) {
  if (token_member_is_safe(reply, member)) return {};
  return refused(member, "is not " + std::string(kTokenAlphabetText));
}

Status check_reply_environment(std::string_view member, std::string_view text) {
  std::size_t number = 1;
  for (std::string_view line : split_text(text, '\n')) {
    if (!is_env_line(line)) {
      return refused(member, "line " + std::to_string(number) +
                                 " is neither a comment nor NAME=VALUE with a plain or double-quoted value");
    }
    ++number;
  }
  return {};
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
