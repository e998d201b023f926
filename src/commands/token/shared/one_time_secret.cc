#include "commands/token/shared/one_time_secret.h"

#include <optional>
#include <string>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "core/token_alphabet.h"
#include "output/print.h"
#include "output/terminal_text.h"

namespace wick {
namespace {

// The reply's id as it may be pasted into a command line: an integer or a
// text that every shell hands over unchanged (no glob, option, comment,
// home directory or history expansion).
std::optional<std::string> pasteable_id(const Json& reply) {
  const Json& id = member_or_null(reply, "id");
  std::string text;
  if (id.is_number_integer()) {
    text = id.dump();
  } else if (id.is_string()) {
    text = id.get<std::string>();
  }
  // One too long to show whole is no id to paste.
  if (!is_plain_word_text(text) || text.size() > kShownTextBytes) return std::nullopt;
  return text;
}

}  // namespace

Status print_one_time_secret(const CommandContext& ctx, const Json& reply, std::string_view note) {
  std::string secret;
  if (reply.is_object()) {
    auto it = reply.find("token");
    if (it != reply.end() && it->is_string()) secret = it->get<std::string>();
  }
  WICK_TRY(print_line(ctx, secret));
  print_stderr_line(ctx, note);
  return {};
}

Status check_one_time_secret(const Json& reply) {
  const Json& token = member_or_null(reply, "token");
  if (!token.is_string() || token.get_ref<const std::string&>().empty()) return Error("the reply holds no token");
  if (is_token_text(token.get_ref<const std::string&>())) return {};
  return Error("the token is not " + std::string(kTokenAlphabetText));
}

Error secret_not_shown(const Error& cause, std::string_view what, std::string_view command, std::string_view name,
                       const Json& reply) {
  // A plain error, not the cause itself: the cause could be a reader that
  // went away, which the main body does not report.
  if (const std::optional<std::string> id = pasteable_id(reply)) {
    return Error(std::string(what) + " " + *id + " was created but not shown; revoke it with `wickctl " +
                 std::string(command) + " revoke " + *id + "`: " + cause.to_string());
  }
  return Error(std::string(what) + " " + terminal_text(shown_text(name)) +
               " was created but not shown; find its id with `wickctl " + std::string(command) +
               " list` and revoke it: " + cause.to_string());
}

}  // namespace wick
