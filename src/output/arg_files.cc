/*
 * Reads a whole file into memory, as UTF-8 text or as JSON. The JSON path builds on the text path,
 * so bytes are checked as UTF-8 before they are parsed. If the JSON reader refuses the text, it is
 * gone through again just to word the reason.
 */
#include "output/arg_files.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include "core/unicode.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

Error path_error(const std::string& path, const std::string& message) {
  return Error(path + ": " + message);
}

Result<std::string> read_bytes(const std::string& path) {
  // The deleter closes the file on each return path; it is not run when fopen gave null.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return system_error(errno);
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    bytes.append(buffer, n);
    // A short count means end of file or an error, and ferror below tells which. A file of exactly
    // 65536 bytes takes a second read that returns 0.
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return system_error(errno);
  return bytes;
}

// "line {}, column {}" of a byte offset, lines and columns counted from 1.
std::string position_text(std::string_view text, std::size_t offset) {
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The opening bracket that goes past the nesting bound, in text that is
// valid JSON; npos when there is none.
std::size_t too_deep_offset(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxJsonDepth) return i;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return std::string_view::npos;
}

// Why the bounded reader refused `text`, in the JSON library's words where
// it has them.
std::string json_refusal(std::string_view text) {
  // Parses again for the exception text alone; the value is dropped.
  try {
    (void)Json::parse(text);
  } catch (const Json::exception& e) {
    std::string message = e.what();
    // Drop the library's "[json.exception.parse_error.101] " tag.
    if (!message.empty() && message[0] == '[') {
      const std::size_t end = message.find("] ");
      if (end != std::string::npos) message.erase(0, end + 2);
    }
    return message;
  }
  const std::size_t deep = too_deep_offset(text);
  if (deep != std::string_view::npos) {
    return "parse error at " + position_text(text, deep) + ": nesting deeper than " +
           std::to_string(kMaxJsonDepth) + " levels";
  }
  // Reached when the library accepts the text and the nesting is within the bound.
  return "parse error: number out of range";
}

}  // namespace

Result<std::string> read_text_file(const std::string& path) {
  auto bytes = read_bytes(path);
  if (!bytes) return path_error(path, bytes.error().to_string());
  if (!is_valid_utf8(*bytes)) return path_error(path, "stream did not contain valid UTF-8");
  return std::move(bytes).value();
}

Result<Json> read_json_file(const std::string& path) {
  // An error from here already names the path, so it is not prefixed again.
  WICK_ASSIGN(std::string text, read_text_file(path));
  auto value = parse_json(text);
  if (!value) return path_error(path, json_refusal(text));
  return std::move(*value);
}

}  // namespace wick
