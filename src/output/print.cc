#include "output/print.h"

#include <string>

#include "core/json_text.h"

namespace wick {

Status print_text(const CommandContext& ctx, std::string_view text) {
  return ctx.stdout.write_all(text);
}

Status print_line(const CommandContext& ctx, std::string_view text) {
  WICK_TRY(ctx.stdout.write_all(text));
  return ctx.stdout.write_all("\n");
}

void print_stderr_line(ByteWriter& stderr, std::string_view text) {
  (void)stderr.write_all(text);
  (void)stderr.write_all("\n");
}

void print_stderr_line(const CommandContext& ctx, std::string_view text) {
  print_stderr_line(ctx.stderr, text);
}

Status print_json(ByteWriter& stdout, const Json& value) {
  std::string text = to_json_pretty(value);
  text += '\n';
  return stdout.write_all(text);
}

Status print_json(const CommandContext& ctx, const Json& value) {
  return print_json(ctx.stdout, value);
}

Result<int> print_done(const CommandContext& ctx, const Json& reply, std::string_view message) {
  if (ctx.json) {
    WICK_TRY(print_json(ctx, reply.is_null() ? Json{{"ok", true}} : reply));
  } else {
    WICK_TRY(print_line(ctx, message));
  }
  return 0;
}

}  // namespace wick
