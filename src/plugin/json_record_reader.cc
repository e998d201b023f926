#include "plugin/json_record_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "core/float_digits.h"
#include "core/json.h"
#include "core/read_error_text.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {

namespace {

// A float as the plug-ins' own messages print it: the shortest digits that
// read back, never an exponent, and ".0" when there is no fraction.
std::string float_text(double v) {
  const FloatDigits f = shortest_float_digits(v);
  return (f.negative ? "-" : "") + positional_float_text(f);
}

}  // namespace

std::optional<char> JsonRecordReader::peek() const {
  if (index_ >= in_.size()) return std::nullopt;
  return in_[index_];
}

std::optional<char> JsonRecordReader::skip_white_space() {
  while (index_ < in_.size()) {
    const char c = in_[index_];
    if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return c;
    ++index_;
  }
  return std::nullopt;
}

bool JsonRecordReader::fail_at(std::size_t index, std::string_view message) {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (in_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  error_ = std::string(message) + " at line " + std::to_string(line) + " column " +
           std::to_string(index - line_start);
  pending_.reset();
  return false;
}

void JsonRecordReader::set_pending(const Error& refusal) {
  if (error_.empty()) pending_ = refusal.root_message();
}

bool JsonRecordReader::fix_position() {
  if (pending_) {
    std::string message = std::move(*pending_);
    pending_.reset();
    fail(message);
  }
  return false;
}

bool JsonRecordReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= in_.size()) return fail("EOF while parsing a value");
    const char c = in_[index_++];
    if (c != expected) return fail("expected ident");
  }
  return true;
}

bool JsonRecordReader::parse_number(bool positive, Number& out) {
  const std::size_t start = positive ? index_ : index_ - 1;
  if (index_ >= in_.size()) return fail("EOF while parsing a value");
  const char first = in_[index_++];
  bool is_float = false;
  std::uint64_t significand = 0;
  if (first == '0') {
    if (peek() && is_ascii_digit(*peek())) return fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (peek() && is_ascii_digit(*peek())) {
      const std::uint64_t digit = static_cast<std::uint64_t>(*peek() - '0');
      if (!is_float && significand > (UINT64_MAX - digit) / 10) is_float = true;
      if (!is_float) significand = significand * 10 + digit;
      ++index_;
    }
  } else {
    return fail("invalid number");
  }
  if (peek() == '.') {
    is_float = true;
    ++index_;
    std::size_t digits = 0;
    while (peek() && is_ascii_digit(*peek())) {
      ++index_;
      ++digits;
    }
    if (digits == 0) return fail_peek(peek() ? "invalid number" : "EOF while parsing a value");
  }
  if (peek() == 'e' || peek() == 'E') {
    is_float = true;
    ++index_;
    if (peek() == '+' || peek() == '-') ++index_;
    if (index_ >= in_.size()) return fail("EOF while parsing a value");
    if (!is_ascii_digit(in_[index_++])) return fail("invalid number");
    while (peek() && is_ascii_digit(*peek())) ++index_;
  }
  if (!is_float) {
    if (positive) {
      out.kind = Number::Unsigned;
      out.u = significand;
      return true;
    }
    if (significand != 0 && significand <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      out.kind = Number::Signed;
      out.i = significand == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                      : -static_cast<std::int64_t>(significand);
      return true;
    }
  }
  const std::string text(in_.substr(start, index_ - start));
  const double v = std::strtod(text.c_str(), nullptr);
  if (std::isinf(v)) return fail("number out of range");
  out.kind = Number::Float;
  out.f = v;
  return true;
}

bool JsonRecordReader::parse_hex_escape(std::uint16_t& out) {
  if (in_.size() - index_ < 4) {
    index_ = in_.size();
    return fail("EOF while parsing a string");
  }
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const int v = hex_digit_value(in_[index_++]);
    if (v < 0) return fail("invalid escape");
    out = static_cast<std::uint16_t>(out * 16 + v);
  }
  return true;
}

bool JsonRecordReader::parse_string(std::string& out) {
  out.clear();
  std::size_t start = index_;
  for (;;) {
    if (index_ >= in_.size()) return fail("EOF while parsing a string");
    const char c = in_[index_];
    if (c == '"') {
      out.append(in_.substr(start, index_ - start));
      ++index_;
      if (!is_valid_utf8(out)) return fail("invalid unicode code point");
      return true;
    }
    if (c == '\\') {
      out.append(in_.substr(start, index_ - start));
      ++index_;
      if (index_ >= in_.size()) return fail("EOF while parsing a string");
      const char e = in_[index_++];
      switch (e) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': {
          std::uint16_t n1;
          if (!parse_hex_escape(n1)) return false;
          std::uint32_t cp = n1;
          if (n1 >= 0xdc00 && n1 <= 0xdfff) return fail("lone leading surrogate in hex escape");
          if (n1 >= 0xd800 && n1 <= 0xdbff) {
            for (char want : {'\\', 'u'}) {
              if (index_ >= in_.size()) return fail("EOF while parsing a string");
              const char got = in_[index_++];
              if (got != want) return fail("unexpected end of hex escape");
            }
            std::uint16_t n2;
            if (!parse_hex_escape(n2)) return false;
            if (n2 < 0xdc00 || n2 > 0xdfff) return fail("lone leading surrogate in hex escape");
            cp = ((static_cast<std::uint32_t>(n1 - 0xd800) << 10) | (n2 - 0xdc00)) + 0x10000;
          }
          append_utf8(out, static_cast<char32_t>(cp));
          break;
        }
        default:
          return fail("invalid escape");
      }
      start = index_;
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      ++index_;
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++index_;
  }
}

bool JsonRecordReader::unexpected_of_number(const Number& n, std::string_view expected) {
  std::string what;
  switch (n.kind) {
    case Number::Unsigned: what = "integer `" + std::to_string(n.u) + "`"; break;
    case Number::Signed: what = "integer `" + std::to_string(n.i) + "`"; break;
    case Number::Float: what = "floating point `" + float_text(n.f) + "`"; break;
  }
  return fail(invalid_type_error(what, expected));
}

bool JsonRecordReader::invalid_type_here(std::string_view expected) {
  std::string what;
  const char c = peek().value_or('\0');
  switch (c) {
    case 'n':
      ++index_;
      if (!parse_ident("ull")) return false;
      what = "null";
      break;
    case 't':
      ++index_;
      if (!parse_ident("rue")) return false;
      what = "boolean `true`";
      break;
    case 'f':
      ++index_;
      if (!parse_ident("alse")) return false;
      what = "boolean `false`";
      break;
    case '"': {
      ++index_;
      std::string s;
      if (!parse_string(s)) return false;
      what = "string " + wick::quoted(s);
      break;
    }
    case '[': what = "sequence"; break;
    case '{': what = "map"; break;
    default: {
      if (c != '-' && !is_ascii_digit(c)) return fail_peek("expected value");
      Number n;
      if (c == '-') ++index_;
      if (!parse_number(c != '-', n)) return false;
      return unexpected_of_number(n, expected);
    }
  }
  return fail(invalid_type_error(what, expected));
}

bool JsonRecordReader::read_unsigned(std::uint64_t max, std::string_view expected, std::uint64_t& out) {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a value");
  if (*c != '-' && !is_ascii_digit(*c)) return invalid_type_here(expected);
  Number n;
  if (*c == '-') ++index_;
  if (!parse_number(*c != '-', n)) return false;
  switch (n.kind) {
    case Number::Unsigned:
      if (n.u > max) return fail(invalid_value_error("integer `" + std::to_string(n.u) + "`", expected));
      out = n.u;
      return true;
    case Number::Signed:
      return fail(invalid_value_error("integer `" + std::to_string(n.i) + "`", expected));
    case Number::Float:
      return unexpected_of_number(n, expected);
  }
  return false;
}

Status JsonRecordReader::read_u32(std::uint32_t& out) {
  std::uint64_t v = 0;
  if (!read_unsigned(UINT32_MAX, "u32", v)) return status(false);
  out = static_cast<std::uint32_t>(v);
  return {};
}

Status JsonRecordReader::read_u64(std::uint64_t& out) { return status(read_unsigned(UINT64_MAX, "u64", out)); }

Status JsonRecordReader::read_bool(bool& out) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c == 't' || *c == 'f') {
    ++index_;
    out = *c == 't';
    return status(parse_ident(out ? "rue" : "alse"));
  }
  return status(invalid_type_here("a boolean"));
}

Status JsonRecordReader::read_string(std::string& out) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c != '"') return status(invalid_type_here("a string"));
  ++index_;
  return status(parse_string(out));
}

bool JsonRecordReader::enter() {
  if (--remaining_depth_ == 0) return fail_peek("recursion limit exceeded");
  return true;
}

bool JsonRecordReader::end_list() {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a list");
  if (*c == ']') {
    ++index_;
    return true;
  }
  if (*c == ',') {
    ++index_;
    const auto next = skip_white_space();
    return fail_peek(next == ']' ? "trailing comma" : "trailing characters");
  }
  return fail_peek("trailing characters");
}

bool JsonRecordReader::end_map() {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing an object");
  if (*c == '}') {
    ++index_;
    return true;
  }
  return fail_peek(*c == ',' ? "trailing comma" : "trailing characters");
}

bool JsonRecordReader::has_next_element(bool& first, bool& more) {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a list");
  if (*c == ']') {
    more = false;
    return true;
  }
  if (first) {
    first = false;
    more = true;
    return true;
  }
  if (*c != ',') return fail_peek("expected `,` or `]`");
  ++index_;
  const auto next = skip_white_space();
  if (!next) return fail_peek("EOF while parsing a value");
  if (*next == ']') return fail_peek("trailing comma");
  more = true;
  return true;
}

bool JsonRecordReader::next_key(bool& first, std::optional<std::string>& key) {
  key.reset();
  auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing an object");
  if (*c == '}') return true;
  if (*c == ',' && !first) {
    ++index_;
    c = skip_white_space();
  } else if (first) {
    first = false;
  } else {
    return fail_peek("expected `,` or `}`");
  }
  if (!c) return fail_peek("EOF while parsing a value");
  if (*c == '}') return fail_peek("trailing comma");
  if (*c != '"') return fail_peek("key must be a string");
  ++index_;
  std::string k;
  if (!parse_string(k)) return false;
  key = std::move(k);
  return true;
}

bool JsonRecordReader::object_colon() {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing an object");
  if (*c != ':') return fail_peek("expected `:`");
  ++index_;
  return true;
}

bool JsonRecordReader::ignore_number() {
  const char first = index_ < in_.size() ? in_[index_++] : '\0';
  if (first == '0') {
    if (peek() && is_ascii_digit(*peek())) return fail_peek("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (peek() && is_ascii_digit(*peek())) ++index_;
  } else {
    return fail("invalid number");
  }
  if (peek() == '.') {
    ++index_;
    bool digits = false;
    while (peek() && is_ascii_digit(*peek())) {
      ++index_;
      digits = true;
    }
    if (!digits) return fail_peek("invalid number");
  }
  if (peek() == 'e' || peek() == 'E') {
    ++index_;
    if (peek() == '+' || peek() == '-') ++index_;
    if (index_ >= in_.size() || !is_ascii_digit(in_[index_++])) return fail("invalid number");
    while (peek() && is_ascii_digit(*peek())) ++index_;
  }
  return true;
}

bool JsonRecordReader::ignore_string() {
  for (;;) {
    if (index_ >= in_.size()) return fail("EOF while parsing a string");
    const char c = in_[index_];
    if (c == '"') {
      ++index_;
      return true;
    }
    if (c == '\\') {
      ++index_;
      if (index_ >= in_.size()) return fail("EOF while parsing a string");
      const char e = in_[index_++];
      if (e == 'u') {
        std::uint16_t ignored;
        if (!parse_hex_escape(ignored)) return false;
      } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
        return fail("invalid escape");
      }
      continue;
    }
    if (static_cast<unsigned char>(c) < 0x20) {
      return fail("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++index_;
  }
}

// Skips one value checking only its grammar, as serde_json skips the members
// no field takes: numbers are not evaluated and strings not decoded, so any
// well-formed value passes. Containers count towards the nesting limit.
bool JsonRecordReader::skip_value() {
  std::vector<char> open;  // the brackets of the enclosing containers
  for (;;) {
    const auto c = skip_white_space();
    if (!c) return fail_peek("EOF while parsing a value");
    bool opened = false;
    switch (*c) {
      case 'n': ++index_; if (!parse_ident("ull")) return false; break;
      case 't': ++index_; if (!parse_ident("rue")) return false; break;
      case 'f': ++index_; if (!parse_ident("alse")) return false; break;
      case '"': ++index_; if (!ignore_string()) return false; break;
      case '-': ++index_; if (!ignore_number()) return false; break;
      case '[':
      case '{':
        if (!enter()) return false;
        ++index_;
        open.push_back(*c);
        opened = true;
        break;
      default:
        if (!is_ascii_digit(*c)) return fail_peek("expected value");
        if (!ignore_number()) return false;
    }
    if (open.empty()) return true;
    // Close every container that ends here; stop before the next element.
    bool after_element = !opened;
    for (;;) {
      const char frame = open.back();
      const auto d = skip_white_space();
      if (!d) return fail_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      if (*d == ',' && after_element) {
        ++index_;
        break;
      }
      if (*d == (frame == '[' ? ']' : '}')) {
        ++index_;
        leave();
        open.pop_back();
        if (open.empty()) return true;
        after_element = true;
        continue;
      }
      if (after_element) return fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }
    if (open.back() == '{') {
      const auto k = skip_white_space();
      if (!k) return fail_peek("EOF while parsing a value");
      if (*k != '"') return fail_peek("key must be a string");
      ++index_;
      if (!ignore_string() || !object_colon()) return false;
    }
  }
}

// A container read: `body` runs between the brackets; the closing bracket is
// consumed even after a failure, as the position of a failure without its
// own includes it.
#define WICK_CONTAINER_END(ok, end_call) \
  do {                                   \
    leave();                             \
    if (!(ok)) {                         \
      const std::string saved = error_;  \
      auto saved_pending = pending_;     \
      end_call;                          \
      error_ = saved;                    \
      pending_ = saved_pending;          \
      return status(fix_position());     \
    }                                    \
    if (!(end_call)) return status(false); \
  } while (0)

Status JsonRecordReader::read_value(Json& out) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  switch (*c) {
    case 'n':
      ++index_;
      out = nullptr;
      return status(parse_ident("ull"));
    case 't':
    case 'f':
      ++index_;
      out = *c == 't';
      return status(parse_ident(*c == 't' ? "rue" : "alse"));
    case '"': {
      ++index_;
      std::string s;
      if (!parse_string(s)) return status(false);
      out = std::move(s);
      return {};
    }
    case '[': {
      if (!enter()) return status(false);
      ++index_;
      out = Json::array();
      bool first = true, more = false, ok = true;
      while ((ok = has_next_element(first, more)) && more) {
        Json element;
        if (!(ok = read_value(element).ok())) break;
        out.push_back(std::move(element));
      }
      WICK_CONTAINER_END(ok, end_list());
      return {};
    }
    case '{': {
      if (!enter()) return status(false);
      ++index_;
      out = Json::object();
      bool first = true, ok = true;
      std::optional<std::string> key;
      while ((ok = next_key(first, key)) && key) {
        Json value;
        if (!(ok = object_colon() && read_value(value).ok())) break;
        out[*key] = std::move(value);
      }
      WICK_CONTAINER_END(ok, end_map());
      return {};
    }
    default: {
      if (*c != '-' && !is_ascii_digit(*c)) return status(fail_peek("expected value"));
      Number n;
      if (*c == '-') ++index_;
      if (!parse_number(*c != '-', n)) return status(false);
      switch (n.kind) {
        case Number::Unsigned: out = n.u; break;
        case Number::Signed: out = n.i; break;
        case Number::Float: out = n.f; break;
      }
      return {};
    }
  }
}

Status JsonRecordReader::read_optional(bool& present, const std::function<Status()>& read) {
  if (skip_white_space() == 'n') {
    ++index_;
    present = false;
    return status(parse_ident("ull"));
  }
  present = true;
  return read();
}

Status JsonRecordReader::read_list(const std::function<Status()>& read_element) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c != '[') return status(invalid_type_here("a sequence"));
  if (!enter()) return status(false);
  ++index_;
  bool first = true, more = false, ok = true;
  while ((ok = has_next_element(first, more)) && more) {
    if (!(ok = read_element().ok())) break;
  }
  WICK_CONTAINER_END(ok, end_list());
  return {};
}

Status JsonRecordReader::read_map(const std::function<Status(const std::string& key)>& read_entry) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c != '{') return status(invalid_type_here("a map"));
  if (!enter()) return status(false);
  ++index_;
  bool first = true, ok = true;
  std::optional<std::string> key;
  while ((ok = next_key(first, key)) && key) {
    if (!(ok = object_colon() && read_entry(*key).ok())) break;
  }
  WICK_CONTAINER_END(ok, end_map());
  return {};
}

Status JsonRecordReader::read_record(const char* name, std::span<const Field> fields,
                                     const std::function<Status(std::size_t)>& read_field) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c == '[') {
    if (!enter()) return status(false);
    ++index_;
    bool first = true, ok = true;
    for (std::size_t i = 0; i < fields.size() && ok; ++i) {
      bool more = false;
      if (!(ok = has_next_element(first, more))) break;
      if (more) {
        ok = read_field(i).ok();
      } else if (!fields[i].optional_in_array) {
        set_pending(invalid_length_error(i, std::string("struct ") + name + " with " + std::to_string(fields.size()) +
                                                (fields.size() == 1 ? " element" : " elements")));
        ok = false;
      }
    }
    WICK_CONTAINER_END(ok, end_list());
    return {};
  }
  if (*c == '{') {
    if (!enter()) return status(false);
    ++index_;
    std::vector<bool> seen(fields.size(), false);
    bool first = true, ok = true;
    std::optional<std::string> key;
    while ((ok = next_key(first, key)) && key) {
      std::size_t i = 0;
      while (i < fields.size() && *key != fields[i].name) ++i;
      if (i == fields.size()) {
        if (!(ok = object_colon() && skip_value())) break;
        continue;
      }
      if (seen[i]) {
        set_pending(duplicate_field_error(fields[i].name));
        ok = false;
        break;
      }
      seen[i] = true;
      if (!(ok = object_colon() && read_field(i).ok())) break;
    }
    for (std::size_t i = 0; ok && i < fields.size(); ++i) {
      if (!seen[i] && !fields[i].optional_in_object) {
        set_pending(missing_field_error(fields[i].name));
        ok = false;
      }
    }
    WICK_CONTAINER_END(ok, end_map());
    return {};
  }
  return status(invalid_type_here(std::string("struct ") + name));
}

#undef WICK_CONTAINER_END

Status JsonRecordReader::finish() {
  if (skip_white_space()) return status(fail_peek("trailing characters"));
  return {};
}

Result<Json> read_json_document(std::string_view text) {
  JsonRecordReader reader(text);
  Json value;
  WICK_TRY(reader.read_value(value));
  WICK_TRY(reader.finish());
  return value;
}

}  // namespace wick
