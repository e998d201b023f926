/*
 * Writes JSON values as one TOML value each, and keys as bare or quoted text. write_inline_value
 * picks the form by type and calls itself for array items and, through object_text, for table
 * members. Tables first pass through ordered_keys, which puts chosen keys in front. Strings go out
 * as a literal block when they have line feeds and need no escapes, and as an escaped basic string
 * otherwise.
 */
#include "spec/inline_value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/float_digits.h"
#include "core/json.h"
#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

bool is_bare_key(std::string_view key) {
  return !key.empty() &&
         std::all_of(key.begin(), key.end(), [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

void append_unicode_escape(std::string& out, unsigned code) {
  char buffer[8];
  std::snprintf(buffer, sizeof buffer, "\\u%04X", code);
  out += buffer;
}

// U+0080 to U+009F are the two bytes C2 80 to C2 9F.
bool is_c1_control_at(std::string_view text, std::size_t i) {
  return static_cast<unsigned char>(text[i]) == 0xC2 && i + 1 < text.size() &&
         static_cast<unsigned char>(text[i + 1]) >= 0x80 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
}

// Nothing can be escaped in a literal string, so the text must not contain its closing quotes, end
// in a quote that would run into them, or hold control characters other than tab and line feed. A
// carriage return therefore forces the escaped form. The text must not be empty, because of
// back().
bool fits_multi_line_literal(std::string_view text) {
  if (text.find("'''") != std::string_view::npos || text.back() == '\'') return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7F || is_c1_control_at(text, i)) {
      return false;
    }
  }
  return true;
}

// Each key must be a member of the object, since at() throws for a missing one.
std::string object_text(const Json& object, const std::vector<std::string>& keys) {
  std::string text = "{ ";
  bool first = true;
  for (const std::string& key : keys) {
    if (!first) text += ", ";
    first = false;
    text += key_text(key) + " = " + write_inline_value(object.at(key));
  }
  return text + " }";
}

bool has_string_member(const Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string();
}

}  // namespace

// Given the members a, format and param and the order param, each, format, the result is param,
// format, a. Names in `order` that the object lacks are skipped; a name repeated there would be
// written twice.
std::vector<std::string> ordered_keys(const Json& object, const std::vector<std::string>& order) {
  std::vector<std::string> keys;
  for (const std::string& key : order) {
    if (object.contains(key)) keys.push_back(key);
  }
  for (const auto& [key, value] : object.items()) {
    if (std::find(order.begin(), order.end(), key) == order.end()) keys.push_back(key);
  }
  return keys;
}

std::string write_ordered_inline_table(const Json& object, const std::vector<std::string>& order) {
  return object_text(object, ordered_keys(object, order));
}

std::string write_inline_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
      return "\"\"";
    case Json::value_t::boolean:
      return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case Json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    case Json::value_t::number_float:
      return format_float(value.get<double>());
    case Json::value_t::string:
      return write_string_value(value.get_ref<const std::string&>());
    case Json::value_t::binary:
      return "[]";
    case Json::value_t::array: {
      std::string text = "[";
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (i > 0) text += ", ";
        text += write_inline_value(value[i]);
      }
      return text + "]";
    }
    case Json::value_t::object:
      break;
  }
  // Template parameter references and target-set references read best with
  // their leading key first.
  if (value.contains("param") || value.contains("each")) {
    return write_ordered_inline_table(value, {"param", "each", "format"});
  }
  // Unlike `param` and `each`, which count with any content, `targets` must be a string; a table
  // with an array there keeps its plain order.
  if (has_string_member(value, "targets")) {
    return write_ordered_inline_table(value, {"targets", "where", "format"});
  }
  // object_text would put two spaces between the braces of an empty table.
  if (value.empty()) return "{}";
  return write_ordered_inline_table(value, {});
}

std::string key_text(std::string_view key) { return is_bare_key(key) ? std::string(key) : quote_basic_string(key); }

std::string quote_basic_string(std::string_view text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '\b':
        out += "\\b";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      default:
        break;
    }
    if (c < 0x20 || c == 0x7F) {
      append_unicode_escape(out, c);
    } else if (is_c1_control_at(text, i)) {
      append_unicode_escape(out, static_cast<unsigned char>(text[i + 1]));
      ++i;
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out + "\"";
}

std::string write_string_value(std::string_view text) {
  // The line feed test comes first, so fits_multi_line_literal never sees an empty text.
  if (text.find('\n') == std::string_view::npos || !fits_multi_line_literal(text)) {
    return quote_basic_string(text);
  }
  // The line feed after the opening quotes is not part of the value.
  return "'''\n" + std::string(text) + "'''";
}

std::string format_float(double value) {
  // Zero is handled before the range test, which would send it to the exponent form, and signbit
  // is needed because -0.0 == 0.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  const FloatDigits f = shortest_float_digits(value);
  const std::string sign = f.negative ? "-" : "";
  const double magnitude = std::fabs(value);
  // The lower bound is included and the upper is not: 0.0001 is written in positional form, 1e16
  // with an exponent.
  if (magnitude >= 1e-4 && magnitude < 1e16) return sign + positional_float_text(f);
  return sign + exponent_float_text(f, false);
}

// The segments stay separate; one such as `a.b` is quoted, so its dot cannot be taken for a path
// separator once they are joined.
std::vector<std::string> toml_key_text(const std::vector<std::string>& path) {
  std::vector<std::string> texts;
  texts.reserve(path.size());
  for (const std::string& segment : path) {
    texts.push_back(is_bare_key(segment) ? segment : quoted(segment));
  }
  return texts;
}

}  // namespace wick
