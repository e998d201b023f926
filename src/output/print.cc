/*
 * Carries results to standard output, choosing between JSON and text by ctx.json and handing a
 * failed write back as a Status. Text from outside passes through terminal_text or terminal_view
 * on its way; print_text and print_line write what they are given, so their callers escape first.
 */
#include "output/print.h"

#include <string>

#include "core/json.h"
#include "core/json_text.h"
#include "output/terminal_text.h"

namespace wick {

Status print_text(const PrintTarget& ctx, std::string_view text) { return ctx.stdout.write_all(text); }

Status print_outside_text(const PrintTarget& ctx, std::string_view text) {
  std::string escaped;
  return ctx.stdout.write_all(terminal_view(text, escaped, LineFeeds::Keep));
}

// The view returned may point into `text` or into `storage`, so both must stay alive and unchanged
// until it is written.
std::string_view saved_content_view(const PrintTarget& ctx, std::string_view text, std::string& storage) {
  // A CR LF file saved with its CR escaped is a file no reader takes; only
  // a terminal, which acts on the controls, gets the escaped form.
  if (!ctx.stdout_is_terminal) return text;
  return terminal_view(text, storage, LineFeeds::Keep);
}

Status print_saved_content(const PrintTarget& ctx, std::string_view text) {
  std::string escaped;
  return ctx.stdout.write_all(saved_content_view(ctx, text, escaped));
}

Status print_line(const PrintTarget& ctx, std::string_view text) {
  WICK_TRY(ctx.stdout.write_all(text));
  return ctx.stdout.write_all("\n");
}

void print_stderr_line(ByteWriter& stderr, std::string_view text) {
  // Progress lines, warnings and errors quote servers and files: escaped,
  // their line breaks kept.
  std::string escaped;
  (void)stderr.write_all(terminal_view(text, escaped, LineFeeds::Keep));
  (void)stderr.write_all("\n");
}

void print_stderr_line(const PrintTarget& ctx, std::string_view text) { print_stderr_line(ctx.stderr, text); }

Status print_json(ByteWriter& stdout, const Json& value) {
  std::string text = to_json_pretty(value);
  text += '\n';
  return stdout.write_all(text);
}

Status print_json(const PrintTarget& ctx, const Json& value) { return print_json(ctx.stdout, value); }

// Only null is replaced: an empty object or an empty string is a reply and is printed as such.
Json done_json(const Json& reply) { return reply.is_null() ? Json{{"ok", true}} : reply; }

Result<int> print_done(const PrintTarget& ctx, const Json& reply, std::string_view message) {
  if (ctx.json) {
    WICK_TRY(print_json(ctx, done_json(reply)));
  } else {
    WICK_TRY(print_line(ctx, terminal_text(message)));
  }
  return 0;
}

Status print_ok_message(const PrintTarget& ctx, std::string_view text) {
  // The text goes in as it is, since the JSON writer escapes controls itself; terminal_text here
  // would escape them twice.
  if (ctx.json) return print_json(ctx, Json{{"message", std::string(text)}, {"ok", true}});
  return print_line(ctx, terminal_text(text));
}

Status print_json_or_text(const PrintTarget& ctx, const Json& value, std::string_view text) {
  if (ctx.json) return print_json(ctx, value);
  return print_line(ctx, terminal_text(text, LineFeeds::Keep));
}

std::vector<Json> usage_items(const Json& reply) {
  std::vector<Json> out;
  const Json& items = member_or_null(reply, "items");
  // A reply that is no object, such as [1], also ends here, its "items" read as null.
  if (!items.is_array()) return out;
  for (const Json& item : items) {
    const Json& runner = member_or_null(item, "runner");
    // The test is for null alone, so a usage of false or {} counts; the whole item is copied, not
    // just its runner.
    if (runner.is_object() && !member_or_null(runner, "usage").is_null()) out.push_back(item);
  }
  return out;
}

std::string strip_line_end(std::string_view text) {
  // Tested first because such a text also ends with "\n"; the other order would leave the "\r"
  // behind.
  if (text.ends_with("\r\n")) {
    text.remove_suffix(2);
  } else if (text.ends_with('\n')) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

}  // namespace wick
