/*
 * Prints the reply's string `token` first, then the note on standard error; if printing the token
 * fails, the error is returned and the note is not printed.
 */
#include "commands/one_time_secret.h"

#include <string>

#include "commands/command_context.h"
#include "core/json.h"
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

}  // namespace wick
