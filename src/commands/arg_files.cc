#include "commands/arg_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <type_traits>

#include "core/json.h"
#include "core/unicode.h"
#include "output/byte_stream.h"

namespace wick {
namespace {

Error path_error(const std::string& path, const std::string& message) {
  return Error(path + ": " + message);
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

// The library's message without its "[json.exception.parse_error.101] " tag.
std::string without_tag(std::string message) {
  if (!message.empty() && message[0] == '[') {
    const std::size_t end = message.find("] ");
    if (end != std::string::npos) message.erase(0, end + 2);
  }
  return message;
}

// Follows the JSON reader over a text without building anything and keeps
// why it gave up. Its parse errors name the line and column themselves; its
// other refusals (a number too large for a double) get them put in front.
class RefusalSax {
 public:
  bool null() { return true; }
  bool boolean(bool) { return true; }
  bool number_integer(Json::number_integer_t) { return true; }
  bool number_unsigned(Json::number_unsigned_t) { return true; }
  bool number_float(Json::number_float_t, const Json::string_t&) { return true; }
  bool string(Json::string_t&) { return true; }
  bool binary(Json::binary_t&) { return true; }
  bool start_object(std::size_t) { return true; }
  bool key(Json::string_t&) { return true; }
  bool end_object() { return true; }
  bool start_array(std::size_t) { return true; }
  bool end_array() { return true; }
  template <class Exception>
  bool parse_error(const nlohmann::detail::position_t& position, const std::string&,
                   const Exception& e) {
    message = without_tag(e.what());
    if constexpr (!std::is_same_v<Exception, Json::parse_error>) {
      message = "parse error at line " + std::to_string(position.lines_read + 1) + ", column " +
                std::to_string(position.chars_read_current_line) + ": " + message;
    }
    return false;
  }
  // The binary formats' form; never called for a JSON text.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    message = without_tag(e.what());
    return false;
  }

  std::string message;
};

}  // namespace

std::string json_refusal(std::string_view text) {
  // The library would skip a byte order mark; the bounded reader does not.
  if (text.starts_with("\xEF\xBB\xBF")) return "parse error at line 1, column 1: byte order mark";
  RefusalSax sax;
  if (!Json::sax_parse(text.begin(), text.end(), &sax)) return sax.message;
  const std::size_t deep = too_deep_offset(text);
  if (deep != std::string_view::npos) {
    return "parse error at " + position_text(text, deep) + ": nesting deeper than " +
           std::to_string(kMaxJsonDepth) + " levels";
  }
  return "parse error";
}

Result<std::string> read_file_bytes(const std::string& path, std::size_t max_bytes) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!file) return system_error(errno);
  std::string bytes;
  // One allocation of the right size for a regular file, so that a large
  // file is never held twice while the text grows.
  struct stat info {};
  if (fstat(fileno(file.get()), &info) == 0 && S_ISREG(info.st_mode)) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[65536];
  for (;;) {
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
    if (n > max_bytes - bytes.size()) return file_too_large_error(max_bytes);
    bytes.append(buffer, n);
    if (n < sizeof buffer) break;
  }
  if (std::ferror(file.get())) return system_error(errno);
  return bytes;
}

Result<std::string> read_text_file(const std::string& path) {
  auto bytes = read_file_bytes(path);
  if (!bytes) return path_error(path, bytes.error().to_string());
  if (!is_valid_utf8(*bytes)) return path_error(path, "stream did not contain valid UTF-8");
  return std::move(bytes).value();
}

Result<Json> read_json_file(const std::string& path) {
  WICK_ASSIGN(std::string text, read_text_file(path));
  auto value = parse_json(text);
  if (!value) return path_error(path, json_refusal(text));
  return std::move(*value);
}

}  // namespace wick
