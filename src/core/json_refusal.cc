#include "core/json_refusal.h"

#include <type_traits>

#include "core/json.h"
#include "core/unicode.h"

namespace wick {
namespace {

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
// valid JSON; npos when there is none. The library's reader ends the text
// at a NUL byte outside a string, and so does the count.
std::size_t too_deep_offset(std::string_view text) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '\0') {
      break;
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
  bool parse_error(const nlohmann::detail::position_t& position, const std::string&, const Exception& e) {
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

std::optional<std::string> json_depth_refusal(std::string_view text) {
  // The library would skip a byte order mark; the bounded reader does not.
  if (text.starts_with(kUtf8ByteOrderMark)) return std::nullopt;
  RefusalSax sax;
  if (!Json::sax_parse(text.begin(), text.end(), &sax)) return std::nullopt;
  const std::size_t deep = too_deep_offset(text);
  if (deep == std::string_view::npos) return std::nullopt;
  return "parse error at " + position_text(text, deep) + ": nesting deeper than " + std::to_string(kMaxJsonDepth) +
         " levels";
}

std::string json_refusal(std::string_view text) {
  if (text.starts_with(kUtf8ByteOrderMark)) return "parse error at line 1, column 1: byte order mark";
  RefusalSax sax;
  if (!Json::sax_parse(text.begin(), text.end(), &sax)) return sax.message;
  return json_depth_refusal(text).value_or("parse error");
}

}  // namespace wick
