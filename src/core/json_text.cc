/*
 * Turns Json values, strings and floats into JSON text, appended to a string the caller holds.
 * append_value walks a value recursively, and one walk serves both forms: a negative indent means
 * compact. Keys, string values and literals written in parts all pass through append_string_chars,
 * so they escape alike. The pretty form can also be made from compact text by
 * append_pretty_of_compact, or piece by piece by PrettyJsonWriter from its stack of open
 * containers. Both must break and indent lines exactly as append_value does.
 */
#include "core/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <system_error>

#include "core/float_digits.h"
#include "core/json.h"
#include "core/unicode.h"

namespace wick {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// 0xC2 leads the C1 controls U+0080 to U+009F, which are escaped too: a
// terminal can take them for commands; 0xE2 leads the line layout controls
// (is_line_layout_control), escaped so that a terminal shows the text in
// the order it reads.
bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\' || c == 0xC2 || c == 0xE2; }

void append_u_escape(std::string& out, char32_t code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHexDigits[(code >> shift) & 0xf]);
}

// `at` may equal the text's length, as it does when 0xC2 is the last byte. C2 A0, which is U+00A0,
// lies past the range and is no control.
bool is_c1_second_byte(std::string_view text, std::size_t at) {
  if (at >= text.size()) return false;
  const auto c = static_cast<unsigned char>(text[at]);
  return c >= 0x80 && c <= 0x9F;
}

void append_string_chars(std::string& out, std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    // Runs of bytes that stand for themselves go in whole.
    const std::size_t start = at;
    while (at < text.size() && !needs_escape(static_cast<unsigned char>(text[at]))) ++at;
    out.append(text.data() + start, at - start);
    if (at == text.size()) break;
    // Asked before the byte is consumed, because the whole character is judged from its lead byte.
    // The controls take three bytes in UTF-8, U+2028 being E2 80 A8, hence the step of 3.
    if (const char32_t code = line_layout_control_at(text, at)) {
      append_u_escape(out, code);
      at += 3;
      continue;
    }
    const auto c = static_cast<unsigned char>(text[at++]);
    // The lead of some other character, such as the euro sign E2 82 AC, or a stray byte: it alone
    // is copied, and the next round judges what follows afresh.
    if (c == 0xE2) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    if (c == 0xC2) {
      if (!is_c1_second_byte(text, at)) {
        out.push_back(static_cast<char>(c));
        continue;
      }
      append_u_escape(out, static_cast<unsigned char>(text[at++]));
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:  // the other control characters
        // Only bytes below 0x20 get here, so the first two digits are 00 and c >> 4 is 0 or 1.
        out += "\\u00";
        out.push_back(kHexDigits[c >> 4]);
        out.push_back(kHexDigits[c & 0xf]);
    }
  }
}

void append_string_literal(std::string& out, std::string_view text) {
  out.push_back('"');
  append_string_chars(out, text);
  out.push_back('"');
}

// Lays out the shortest round-trip digits of a finite double: plain
// decimals while the decimal point sits within 16 digits of the first one
// (and not more than five zeros after the point), otherwise d.ddde±x with
// no "+" and no padding of the exponent.
void append_float(std::string& out, double value) {
  // JSON has no number for NaN or the infinities, so these do not read back as floats.
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  // Negative zero compares equal to 0, so only signbit tells the two apart. The ".0" keeps the
  // text a float when it is read again.
  if (value == 0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  const FloatDigits f = shortest_float_digits(value);
  if (f.negative) out.push_back('-');
  // Positional for 1e-5 <= |value| < 1e16, as serde_json writes it.
  out += f.exponent >= -5 && f.exponent <= 15 ? positional_float_text(f) : exponent_float_text(f, false);
}

// The first line goes wherever `out` stands; `level` indents only the inner lines and the closing
// bracket. Each nested container is one more call, so stack use grows with the value's depth.
void append_value(std::string& out, const Json& value, int indent, int level) {
  // Does nothing in the compact form. With the blank after a colon, that is the whole difference
  // between the two forms. An indent of 2 at level 3 gives a line break and six spaces.
  auto newline = [&](int at_level) {
    if (indent < 0) return;
    out.push_back('\n');
    out.append(static_cast<std::size_t>(indent * at_level), ' ');
  };
  switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded:
    case Json::value_t::binary:  // never read from JSON text
      out += "null";
      return;
    case Json::value_t::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Json::value_t::number_integer:
      out += std::to_string(value.get<Json::number_integer_t>());
      return;
    // Read through its own type, as values above the signed maximum would not fit the case before.
    case Json::value_t::number_unsigned:
      out += std::to_string(value.get<Json::number_unsigned_t>());
      return;
    case Json::value_t::number_float:
      append_float(out, value.get<double>());
      return;
    case Json::value_t::string:
      append_string_literal(out, value.get_ref<const std::string&>());
      return;
    case Json::value_t::array: {
      // Returns before any line break, so an empty container stays on its line; the other two ways
      // to the pretty form keep to this too.
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const Json& element : value) {
        if (!first) out.push_back(',');
        first = false;
        newline(level + 1);
        append_value(out, element, indent, level + 1);
      }
      newline(level);
      out.push_back(']');
      return;
    }
    case Json::value_t::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (!first) out.push_back(',');
        first = false;
        newline(level + 1);
        append_string_literal(out, it.key());
        out += indent < 0 ? ":" : ": ";
        append_value(out, it.value(), indent, level + 1);
      }
      newline(level);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

// The 2 here, in append_json_pretty, in PrettyJsonWriter's `2 * depth()` and in kIndent is one and
// the same indent and must change together.
std::string to_json_pretty(const Json& value) {
  std::string out;
  append_value(out, value, 2, 0);
  return out;
}

void append_json_pretty(std::string& out, const Json& value, int level) { append_value(out, value, 2, level); }

std::string to_json_compact(const Json& value) {
  std::string out;
  append_value(out, value, -1, 0);
  return out;
}

void append_json_compact(std::string& out, const Json& value) { append_value(out, value, -1, 0); }

void append_json_string_literal(std::string& out, std::string_view text) { append_string_literal(out, text); }

void append_json_string_chars(std::string& out, std::string_view text) { append_string_chars(out, text); }

// The closing bracket is kept with the entry, so close() needs no word from the caller on which
// kind it ends.
void PrettyJsonWriter::open(std::string& out, char close) {
  out.push_back(close == '}' ? '{' : '[');
  open_.push_back({close, false});
}

// Needs an open container, since back() of an empty vector is undefined. `filled` decides the
// comma here and the line break in close(). depth() counts the innermost container too, which puts
// its members one step deeper than its brackets.
void PrettyJsonWriter::next_line(std::string& out) {
  Open& innermost = open_.back();
  if (innermost.filled) out.push_back(',');
  innermost.filled = true;
  out.push_back('\n');
  out.append(static_cast<std::size_t>(2 * depth()), ' ');
}

// The entry is copied and popped before depth() is asked, so the closing bracket is indented for
// the surrounding container. Like next_line, it needs an open one.
void PrettyJsonWriter::close(std::string& out) {
  const Open innermost = open_.back();
  open_.pop_back();
  if (innermost.filled) {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(2 * depth()), ' ');
  }
  out.push_back(innermost.close);
}

void PrettyJsonWriter::key(std::string& out, std::string_view key) {
  next_line(out);
  append_string_literal(out, key);
  out += ": ";
}

void PrettyJsonWriter::value(std::string& out, const Json& value) const { append_json_pretty(out, value, depth()); }

void PrettyJsonWriter::value_of_compact(std::string& out, std::string_view compact) const {
  append_pretty_of_compact(out, compact, depth());
}

// Reacts to single characters outside strings and checks no grammar, so `compact` must be well
// formed and free of blanks: a blank would be copied as it is.
void append_pretty_of_compact(std::string& out, std::string_view compact, int level) {
  constexpr int kIndent = 2;
  // Reads `level` by reference, so raising or lowering it before the call sets the indent of the
  // new line.
  const auto newline = [&] {
    out.push_back('\n');
    out.append(static_cast<std::size_t>(kIndent * level), ' ');
  };
  std::size_t at = 0;
  while (at < compact.size()) {
    const char c = compact[at];
    if (c == '"') {
      // A string literal goes in whole: up to the quote no backslash escapes.
      std::size_t end = at + 1;
      while (end < compact.size() && compact[end] != '"') end += compact[end] == '\\' ? 2 : 1;
      // The loop stops on the closing quote and + 1 takes it in. If the text ends first, a last
      // backslash may have carried `end` past the size, and min brings it back.
      end = std::min(end + 1, compact.size());
      out.append(compact.substr(at, end - at));
      at = end;
      continue;
    }
    ++at;
    switch (c) {
      case '[':
      case '{':
        out.push_back(c);
        // An empty container stays on its line.
        if (at < compact.size() && compact[at] == (c == '[' ? ']' : '}')) {
          // Takes the closing bracket as well, so the case that lowers `level` does not see it.
          out.push_back(compact[at++]);
        } else {
          ++level;
          newline();
        }
        break;
      case ']':
      case '}':
        --level;
        newline();
        out.push_back(c);
        break;
      case ',':
        out.push_back(',');
        newline();
        break;
      case ':':
        out += ": ";
        break;
      default:
        out.push_back(c);
    }
  }
}

std::string json_string_literal(std::string_view text) {
  std::string out;
  append_string_literal(out, text);
  return out;
}

std::string json_float_text(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

}  // namespace wick
