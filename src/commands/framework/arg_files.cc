/*
 * Reads a file in stages, the size bound first, then UTF-8, then JSON, and puts the path in front
 * of the message of whichever stage stops it.
 */
#include "commands/framework/arg_files.h"

#include "core/bounded_read.h"
#include "core/json.h"
#include "core/shown_text.h"
#include "core/unicode.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

Error path_error(const std::string& path, const std::string& message) {
  return Error(shown_path(path) + ": " + message);
}

}  // namespace

Result<std::string> read_text_file(const std::string& path, std::size_t max_bytes) {
  auto bytes = read_file_within(path, max_bytes);
  if (!bytes) return path_error(path, bytes.error().to_string());
  if (!is_valid_utf8(*bytes)) return path_error(path, "stream did not contain valid UTF-8");
  return std::move(bytes).value();
}

Result<Json> read_json_file(const std::string& path, std::size_t max_bytes) {
  WICK_ASSIGN(std::string text, read_text_file(path, max_bytes));
  auto value = parse_json(text);
  // The message is worked out from the text itself, so the text has to be still intact after the
  // parse.
  if (!value) return path_error(path, json_refusal(text));
  return std::move(*value);
}

}  // namespace wick
