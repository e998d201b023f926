// The printing operations every command and renderer writes through.
//
// Results go to standard output, where a failed write is the command's
// error; progress and error lines go to standard error, where write failures
// are ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "core/json_fwd.h"
#include "output/byte_stream.h"
#include "output/print_target.h"

namespace wick {

// Writes `text` unchanged; tables and blocks bring their own line ends.
Status print_text(const PrintTarget& ctx, std::string_view text);
// Writes text that carries a server's or a file's text, built into lines:
// through terminal_text, its line feeds kept.
Status print_outside_text(const PrintTarget& ctx, std::string_view text);
// Writes a file's content that is meant to be saved (`> telegraf.conf`):
// byte for byte to a file or pipe, through terminal_text (line feeds kept)
// on a terminal, where it is only read.
Status print_saved_content(const PrintTarget& ctx, std::string_view text);
// The form print_saved_content writes `text` in: the text itself, or on a
// terminal its escaped form where it needs one, kept in `storage`; for
// content written through another writer, a piece at a time.
std::string_view saved_content_view(const PrintTarget& ctx, std::string_view text, std::string& storage);
// Writes `text`, then "\n" (two writes; no newline after a failed first).
Status print_line(const PrintTarget& ctx, std::string_view text);
// Writes `text` (through terminal_text, line feeds kept) and "\n" to
// standard error, ignoring every failure.
void print_stderr_line(const PrintTarget& ctx, std::string_view text);
void print_stderr_line(ByteWriter& stderr, std::string_view text);
// Writes the value as pretty JSON and "\n" in one write.
Status print_json(const PrintTarget& ctx, const Json& value);
Status print_json(ByteWriter& stdout, const Json& value);
// The results below carry server text (names, states, ids): in table mode
// their text is shown through terminal_text. The first two are one line, a
// line feed in them shown as `\n`, so that no server text starts a line.
//
// What JSON mode shows of a write the server confirmed: its reply, or
// {"ok": true} for a null reply (no body).
Json done_json(const Json& reply);

// Confirms a write command: in JSON mode done_json, in table mode the
// message alone. Success is exit status 0.
Result<int> print_done(const PrintTarget& ctx, const Json& reply, std::string_view message);
// A one-line result: in JSON mode {"message": text, "ok": true}, in table
// mode the text and "\n".
Status print_ok_message(const PrintTarget& ctx, std::string_view text);
// In JSON mode the value, in table mode the text and "\n", its line feeds
// kept: a text of the program's own lines, any server text in it laid in
// as one line.
Status print_json_or_text(const PrintTarget& ctx, const Json& value, std::string_view text);

// The elements of the reply's "items" array whose "runner" object holds a
// "usage" that is not null, in order; empty when "items" is not an array.
std::vector<Json> usage_items(const Json& reply);
// The text without one trailing "\r\n" or "\n" (a lone "\r" stays).
std::string strip_line_end(std::string_view text);

}  // namespace wick
