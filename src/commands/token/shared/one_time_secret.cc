#include "commands/token/shared/one_time_secret.h"

#include <string>

#include "commands/framework/command_context.h"
#include "core/json.h"
#include "core/token_alphabet.h"
#include "output/cell_text.h"
#include "output/print.h"

namespace wick {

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
  if (token_member_is_safe(reply, "token")) return {};
  return Error("the token is not " + std::string(kTokenAlphabetText));
}

Error secret_not_shown(const Error& written, std::string_view what, std::string_view command, const Json& reply) {
  const std::string id = field_text(reply, "id");
  // A plain error, not the write's own: its cause could be a reader that
  // went away, which the main body does not report.
  return Error(std::string(what) + " " + id + " was created but not shown; revoke it with `wickctl " +
               std::string(command) + " revoke " + id + "`: " + written.to_string());
}

}  // namespace wick
