/*
 * Reads JSON in one forward pass and refuses it in serde_json's words, with line and column. in_
 * and index_ are the cursor that all steps share; a step that fails returns false and leaves its
 * words in error_, or in pending_ while their position is still open. Containers go through enter,
 * the element or key steps and then end_container, which also places a pending refusal. The
 * compact reads write a value without white space and with its keys in order, and give a view of
 * the input where that already is the same text.
 */
#include "plugin/json_record_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

#include "core/float_digits.h"
#include "core/json.h"
#include "core/json_scan.h"
#include "core/json_text.h"
#include "core/read_error_text.h"
#include "core/text.h"
#include "core/unicode.h"
#include "plugin/answer_texts.h"

namespace wick {

namespace {

// A float as the plug-ins' own messages print it: the shortest digits that
// read back, never an exponent, and ".0" when there is no fraction.
std::string float_text(double v) {
  const FloatDigits f = shortest_float_digits(v);
  return (f.negative ? "-" : "") + positional_float_text(f);
}

// The literal of a string read from the input: one read without escapes
// holds no quote, backslash or C0 control, so unless it holds a C1 control
// or a line layout control (led by 0xC2 and 0xE2, which the writer
// escapes) its literal is the input's own.
void append_string(std::string& out, std::string_view text, bool escaped) {
  // The two lead bytes are a coarse test: a euro sign (E2 82 AC) also goes to the writer, which
  // costs time but still gives a valid literal.
  if (escaped || text.find_first_of("\xC2\xE2") != std::string_view::npos) {
    append_json_string_literal(out, text);
    return;
  }
  out.push_back('"');
  out.append(text);
  out.push_back('"');
}

// The words serde_json refuses a string in.
std::string_view string_refusal(JsonScanFailure failure) {
  switch (failure) {
    case JsonScanFailure::kEndOfText:
      return "EOF while parsing a string";
    case JsonScanFailure::kInvalidEscape:
      return "invalid escape";
    case JsonScanFailure::kLoneSurrogate:
      return "lone leading surrogate in hex escape";
    case JsonScanFailure::kUnpairedHighSurrogate:
      return "unexpected end of hex escape";
    case JsonScanFailure::kControlCharacter:
      return "control character (\\u0000-\\u001F) found while parsing a string";
    case JsonScanFailure::kInvalidUtf8:
      return "invalid unicode code point";
    // The callers ask only after a failure, so kNone does not come here from them.
    case JsonScanFailure::kNone:
    case JsonScanFailure::kUnexpectedByte:
      break;
  }
  return "invalid escape";
}

template <class Integer>
void append_integer(std::string& out, Integer value) {
  // The longest values, UINT64_MAX and INT64_MIN with its sign, take 20 characters, so to_chars
  // cannot run out of room and its error needs no check.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(digits, end);
}

}  // namespace

// The input is viewed, not copied: it must outlive the reader and the views that the text reads
// give out.
JsonRecordReader::JsonRecordReader(std::string_view input) : in_(input) {}
JsonRecordReader::JsonRecordReader(AnswerTexts& texts) : in_(texts.answer()), texts_(&texts) {}
// Deleting own_texts_ needs the complete AnswerTexts, which is known here.
JsonRecordReader::~JsonRecordReader() = default;

// Places a failure at the byte that was looked at but not consumed. Columns count from 1, hence
// index_ + 1; at the end of the input there is no such byte, and the position stays at the input's
// size.
bool JsonRecordReader::fail_peek(std::string_view message) {
  return fail_at(std::min(in_.size(), index_ + 1), message);
}

// Looks at the first letter only and consumes no letter; a misspelt "nul" is found when the value
// is read.
bool JsonRecordReader::at_null() { return skip_white_space() == 'n'; }

bool JsonRecordReader::at_object() { return skip_white_space() == '{'; }

// The caller has already matched the first letter by peeking, so it is stepped over and the rest
// compared.
bool JsonRecordReader::eat_ident(std::string_view word) {
  ++index_;
  return parse_ident(word.substr(1));
}

bool JsonRecordReader::fail_at(std::size_t index, std::string_view message) {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < index; ++i) {
    if (in_[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  error_ = std::string(message) + " at line " + std::to_string(line) + " column " + std::to_string(index - line_start);
  pending_.reset();
  return false;
}

// Keeps a refusal whose position is not known yet. One already in error_ came first and has its
// position, so it is not displaced.
void JsonRecordReader::set_pending(const Error& refusal) {
  if (error_.empty()) pending_ = refusal.root_message();
}

bool JsonRecordReader::fix_position() {
  if (pending_) {
    // Moved out first, because recording a failure clears pending_.
    std::string message = std::move(*pending_);
    pending_.reset();
    fail(message);
  }
  return false;
}

// Matches the letters after the first. A wrong letter is consumed before the failure, so the
// reported position includes it, while an input that ends early is an EOF.
bool JsonRecordReader::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    if (index_ >= in_.size()) return fail("EOF while parsing a value");
    const char c = in_[index_++];
    if (c != expected) return fail("expected ident");
  }
  return true;
}

// Expects index_ at the first digit, with a minus sign already consumed; start steps back over
// that sign so that the float path sees it. Integers that fit 64 bits stay exact, and the others
// become floats.
bool JsonRecordReader::parse_number(bool positive, Number& out) {
  const std::size_t start = positive ? index_ : index_ - 1;
  const JsonNumberScan scan = scan_json_number(in_, index_);
  if (scan.failure != JsonScanFailure::kNone) {
    index_ = scan.end;
    return fail(scan.failure == JsonScanFailure::kEndOfText ? "EOF while parsing a value" : "invalid number");
  }
  bool is_float = scan.is_float;
  std::uint64_t significand = 0;
  for (; index_ < scan.integer_end; ++index_) {
    const std::uint64_t digit = static_cast<std::uint64_t>(in_[index_] - '0');
    // Tests for overflow before multiplying. After 1844674407370955161 a digit 5 gives exactly
    // UINT64_MAX and passes, since (UINT64_MAX - 5) / 10 is that same number; a digit 6 makes the
    // limit one less, and the number becomes a float.
    if (!is_float && significand > (UINT64_MAX - digit) / 10) is_float = true;
    if (!is_float) significand = significand * 10 + digit;
  }
  index_ = scan.end;
  if (!is_float) {
    if (positive) {
      out.kind = Number::Unsigned;
      out.u = significand;
      return true;
    }
    // "-0" is left to the float path, since an integer would lose its sign. 2^63 is the largest
    // magnitude allowed and gets INT64_MIN directly, as negating it in an int64 would overflow.
    // Anything below that is a float too.
    if (significand != 0 && significand <= static_cast<std::uint64_t>(INT64_MAX) + 1) {
      out.kind = Number::Signed;
      out.i = significand == static_cast<std::uint64_t>(INT64_MAX) + 1 ? INT64_MIN
                                                                       : -static_cast<std::int64_t>(significand);
      return true;
    }
  }
  // strtod needs a terminating NUL, which a view into the input does not have.
  const std::string text(in_.substr(start, index_ - start));
  const double v = std::strtod(text.c_str(), nullptr);
  // A number such as 1e400 is well formed but has no finite double.
  if (std::isinf(v)) return fail("number out of range");
  out.kind = Number::Float;
  out.f = v;
  return true;
}

bool JsonRecordReader::unexpected_of_number(const Number& n, std::string_view expected) {
  std::string what;
  switch (n.kind) {
    case Number::Unsigned:
      what = "integer `" + std::to_string(n.u) + "`";
      break;
    case Number::Signed:
      what = "integer `" + std::to_string(n.i) + "`";
      break;
    case Number::Float:
      what = "floating point `" + float_text(n.f) + "`";
      break;
  }
  return fail(invalid_type_error(what, expected));
}

// Refuses the value at the cursor for its type. Scalars are read first, so that the message can
// quote them and the position falls behind them; a malformed one is refused for its grammar
// instead. Arrays and objects are named by their bracket alone, which stays unread. White space
// must already be skipped.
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
    case '[':
      what = "sequence";
      break;
    case '{':
      what = "map";
      break;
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

// Tells a wrong value from a wrong type: for a u32, 4294967296 and -5 are invalid values, while
// 1.0 is an invalid type even though it has no fraction. Integers too large for 64 bits arrive as
// floats and are refused as such. out is written only on success.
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
    // Set before the remaining letters are checked, so out may have changed even when the read
    // fails.
    out = *c == 't';
    return status(parse_ident(out ? "rue" : "alse"));
  }
  return status(invalid_type_here("a boolean"));
}

// Takes one nesting level before the bracket is consumed. The level is given back by
// end_container, or by skip_value for the containers it skips itself. The limit also bounds the
// recursion of read_value and compact_value.
bool JsonRecordReader::enter() {
  if (--remaining_depth_ == 0) return fail_peek("recursion limit exceeded");
  return true;
}

// Consumes the closing bracket when no further element is wanted. A comma is looked behind to
// choose the words: "[1,]" has a trailing comma, while "[1,2]" read for one element has trailing
// characters.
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
  // Unlike in end_list, what follows the comma is not looked at, and the comma stays unread.
  return fail_peek(*c == ',' ? "trailing comma" : "trailing characters");
}

// Steps to the next element, consuming the comma before it. At the end more is false and the
// bracket is left for end_list. The first element needs no comma, so "[,1]" passes here and is
// refused by the read of the value.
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

bool JsonRecordReader::object_colon() {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing an object");
  if (*c != ':') return fail_peek("expected `:`");
  ++index_;
  return true;
}

bool JsonRecordReader::ignore_number() {
  const JsonNumberScan scan = scan_json_number(in_, index_);
  index_ = scan.end;
  return scan.failure == JsonScanFailure::kNone || fail("invalid number");
}

bool JsonRecordReader::ignore_string() {
  const JsonStringScan scan = skip_json_string(in_, index_);
  index_ = scan.end;
  // Skipping, serde_json places a control character at itself.
  if (scan.failure == JsonScanFailure::kControlCharacter) return fail_at(index_ - 1, string_refusal(scan.failure));
  return scan.failure == JsonScanFailure::kNone || fail(string_refusal(scan.failure));
}

// Expects the opening quote to be consumed. Without escapes raw is a view of the input and out
// does not hold the string; with escapes the decoded text is in out, and raw is valid until that
// buffer is used again.
bool JsonRecordReader::scan_string(std::string& out, std::string_view& raw, bool& escaped) {
  const JsonStringScan scan = scan_json_string(in_, index_, out);
  index_ = scan.end;
  if (scan.failure != JsonScanFailure::kNone) return fail(string_refusal(scan.failure));
  raw = scan.text;
  escaped = scan.escaped;
  return true;
}

bool JsonRecordReader::parse_string(std::string& out) {
  std::string_view raw;
  bool escaped = false;
  if (!scan_string(out, raw, escaped)) return false;
  // An unescaped string was not decoded into out, so it is copied from the input here.
  if (!escaped) out.assign(raw);
  return true;
}

Status JsonRecordReader::read_string(std::string& out) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c != '"') return status(invalid_type_here("a string"));
  ++index_;
  return status(parse_string(out));
}

// Everything of a key up to its opening quote, which it consumes.
bool JsonRecordReader::key_start(bool& first, bool& has_key) {
  has_key = false;
  auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing an object");
  // The brace is left for end_map, and has_key stays false to mark the end.
  if (*c == '}') return true;
  if (*c == ',' && !first) {
    ++index_;
    c = skip_white_space();
  } else if (first) {
    first = false;
  } else {
    return fail_peek("expected `,` or `}`");
  }
  // Reached after a comma or before the first key. For "{,", the comma is itself taken for the key
  // and refused as not being a string.
  if (!c) return fail_peek("EOF while parsing a value");
  if (*c == '}') return fail_peek("trailing comma");
  if (*c != '"') return fail_peek("key must be a string");
  ++index_;
  has_key = true;
  return true;
}

bool JsonRecordReader::next_key_into(bool& first, bool& has_key, std::string& key) {
  if (!key_start(first, has_key)) return false;
  return !has_key || parse_string(key);
}

// Gives the key without copying it when it has no escapes. A decoded key lies in scratch, so the
// view must be used up before the next key is read into the same buffer.
bool JsonRecordReader::next_key_view(bool& first, bool& has_key, std::string& scratch, std::string_view& key,
                                     bool& escaped) {
  if (!key_start(first, has_key)) return false;
  escaped = false;
  return !has_key || scan_string(scratch, key, escaped);
}

// Skips one value checking only its grammar, as serde_json skips the members
// no field takes: numbers are not evaluated and strings not decoded, so any
// well-formed value passes. Containers count towards the nesting limit.
bool JsonRecordReader::skip_value() {
  // The brackets of the enclosing containers; the nesting limit bounds them.
  char open[128];
  // A loop with its own stack instead of recursion: each turn of the outer loop reads one scalar
  // or opens one container, and the inner loop then closes whatever ends. In "[1,[2]]" the 2 is
  // followed by two closings in the same inner loop.
  std::size_t depth = 0;
  for (;;) {
    const auto c = skip_white_space();
    if (!c) return fail_peek("EOF while parsing a value");
    bool opened = false;
    switch (*c) {
      case 'n':
        ++index_;
        if (!parse_ident("ull")) return false;
        break;
      case 't':
        ++index_;
        if (!parse_ident("rue")) return false;
        break;
      case 'f':
        ++index_;
        if (!parse_ident("alse")) return false;
        break;
      case '"':
        ++index_;
        if (!ignore_string()) return false;
        break;
      case '-':
        ++index_;
        if (!ignore_number()) return false;
        break;
      case '[':
      case '{':
        if (!enter()) return false;
        ++index_;
        open[depth++] = *c;
        opened = true;
        break;
      default:
        if (!is_ascii_digit(*c)) return fail_peek("expected value");
        if (!ignore_number()) return false;
    }
    // A scalar outside any container was the whole value.
    if (depth == 0) return true;
    // Close every container that ends here; stop before the next element.
    bool after_element = !opened;
    for (;;) {
      const char frame = open[depth - 1];
      const auto d = skip_white_space();
      if (!d) return fail_peek(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      // Directly after an opening bracket no comma is accepted; "[,1]" falls through and fails as
      // a missing value.
      if (*d == ',' && after_element) {
        ++index_;
        break;
      }
      if (*d == (frame == '[' ? ']' : '}')) {
        ++index_;
        // Gives back the level that enter took for this container, so that siblings do not add up
        // towards the limit.
        leave();
        if (--depth == 0) return true;
        after_element = true;
        continue;
      }
      // Otherwise the container has just been opened and its first element is next.
      if (after_element) return fail_peek(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }
    // In an object the key and colon are consumed here, so that the outer loop always starts at a
    // value. Repeated keys are not noticed.
    if (open[depth - 1] == '{') {
      const auto k = skip_white_space();
      if (!k) return fail_peek("EOF while parsing a value");
      if (*k != '"') return fail_peek("key must be a string");
      ++index_;
      if (!ignore_string() || !object_colon()) return false;
    }
  }
}

bool JsonRecordReader::end_container(bool ok, char bracket) {
  leave();
  if (!ok) {
    // The closing bracket is consumed even after a failure: the position of
    // a failure without its own includes it.
    const std::string saved = error_;
    auto saved_pending = pending_;
    (void)(bracket == ']' ? end_list() : end_map());
    // Looking for the bracket may have recorded a failure of its own and cleared pending_. The
    // first refusal is the one to report, so both are put back before the pending one gets its
    // position: for "{}" with a field missing, that is behind the brace.
    error_ = saved;
    pending_ = saved_pending;
    return fix_position();
  }
  return bracket == ']' ? end_list() : end_map();
}

Status JsonRecordReader::close_container(bool ok, char bracket) { return status(end_container(ok, bracket)); }

// On success the bracket is consumed and one level taken, and the caller must end with
// end_container or close_container, even after a failure inside. A value of another type is
// refused before any level is taken.
bool JsonRecordReader::open_container(char bracket, std::string_view expected) {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a value");
  if (*c != bracket) return invalid_type_here(expected);
  if (!enter()) return false;
  ++index_;
  return true;
}

// A record may be written as an array of its fields or as an object. Returns the bracket found, so
// that the caller knows which to read, or 0 after a failure, as the failing steps return false.
char JsonRecordReader::open_record(const char* name) {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a value");
  if (*c != '[' && *c != '{') return invalid_type_here(std::string("struct ") + name);
  if (!enter()) return 0;
  ++index_;
  return *c;
}

// Only pending: the position is set once the closing bracket has been consumed.
bool JsonRecordReader::short_array(const char* name, std::size_t fields, std::size_t missing) {
  set_pending(invalid_length_error(missing, std::string("struct ") + name + " with " + std::to_string(fields) +
                                                (fields == 1 ? " element" : " elements")));
  return false;
}

// Finds the next member that is one of fields and stops behind its colon; other members are
// skipped on the way. seen has one bit per field, starts at 0 and must be passed on between calls,
// which limits fields to 64. With fields a and b, {"b":1,"x":[],"a":2} gives index 1, then 0, then
// 2 for the end, with seen going from 2 to 3.
bool JsonRecordReader::next_field(bool& first, std::span<const Field> fields, std::uint64_t& seen, std::size_t& index) {
  for (;;) {
    bool has_key = false, escaped = false;
    std::string_view key;
    if (!next_key_view(first, has_key, key_scratch_, key, escaped)) return false;
    if (!has_key) {
      index = fields.size();
      return true;
    }
    std::size_t i = 0;
    while (i < fields.size() && key != fields[i].name) ++i;
    if (i == fields.size()) {
      if (!object_colon() || !skip_value()) return false;
      continue;
    }
    if (seen & (std::uint64_t{1} << i)) {
      // Found before the colon is read. The refusal has no position yet and gets it in
      // end_container.
      set_pending(duplicate_field_error(fields[i].name));
      return false;
    }
    seen |= std::uint64_t{1} << i;
    index = i;
    return object_colon();
  }
}

// Goes by the order of fields, not of the input, so with several missing the first declared is
// named.
bool JsonRecordReader::all_required_seen(std::span<const Field> fields, std::uint64_t seen) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (!(seen & (std::uint64_t{1} << i)) && !fields[i].optional_in_object) {
      set_pending(missing_field_error(fields[i].name));
      return false;
    }
  }
  return true;
}

Status JsonRecordReader::read_value(Json& out) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  switch (*c) {
    case 'n':
      out = nullptr;
      return status(eat_ident("null"));
    case 't':
    case 'f':
      out = *c == 't';
      return status(eat_ident(*c == 't' ? "true" : "false"));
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
      // ok takes the result of both the step and the read, so close_container learns of a failure
      // in either.
      while ((ok = has_next_element(first, more)) && more) {
        Json element;
        if (!(ok = read_value(element).ok())) break;
        out.push_back(std::move(element));
      }
      return close_container(ok, ']');
    }
    case '{': {
      if (!enter()) return status(false);
      ++index_;
      out = Json::object();
      auto& members = out.get_ref<Json::object_t&>();
      bool first = true, ok = true, has_key = false;
      std::string key;
      while ((ok = next_key_into(first, has_key, key)) && has_key) {
        Json value;
        if (!(ok = object_colon() && read_value(value).ok())) break;
        // Keys mostly come in order: the hint makes their insertion cheap.
        members.insert_or_assign(members.end(), std::move(key), std::move(value));
        // After the move the string's contents are unspecified, so it is emptied before the next
        // key is read into it.
        key.clear();
      }
      return close_container(ok, '}');
    }
    default: {
      if (*c != '-' && !is_ascii_digit(*c)) return status(fail_peek("expected value"));
      Number n;
      if (*c == '-') ++index_;
      // parse_number takes the sign as its argument and expects it consumed.
      if (!parse_number(*c != '-', n)) return status(false);
      switch (n.kind) {
        case Number::Unsigned:
          out = n.u;
          break;
        case Number::Signed:
          out = n.i;
          break;
        case Number::Float:
          out = n.f;
          break;
      }
      return {};
    }
  }
}

Status JsonRecordReader::read_compact_value(std::string& out) { return status(compact_value(out)); }

// read_value's steps in the same order, writing text instead of a tree.
bool JsonRecordReader::compact_value(std::string& out) {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a value");
  switch (*c) {
    case 'n':
      // The literal is written only after it has matched. A failure deeper down still leaves a
      // partial value in out, so callers must not use out then.
      if (!eat_ident("null")) return false;
      out += "null";
      return true;
    case 't':
      if (!eat_ident("true")) return false;
      out += "true";
      return true;
    case 'f':
      if (!eat_ident("false")) return false;
      out += "false";
      return true;
    case '"':
      return compact_string(out);
    case '[': {
      if (!enter()) return false;
      ++index_;
      out.push_back('[');
      bool first = true, more = false, ok = true, any = false;
      while ((ok = has_next_element(first, more)) && more) {
        // has_next_element has already cleared first by now, so the commas written need a flag of
        // their own.
        if (any) out.push_back(',');
        any = true;
        if (!(ok = compact_value(out))) break;
      }
      if (!end_container(ok, ']')) return false;
      out.push_back(']');
      return true;
    }
    case '{':
      if (!enter()) return false;
      ++index_;
      // compact_object consumes the closing brace and gives back the level taken here.
      return compact_object(out, false);
    default: {
      if (*c != '-' && !is_ascii_digit(*c)) return fail_peek("expected value");
      Number n;
      if (*c == '-') ++index_;
      if (!parse_number(*c != '-', n)) return false;
      switch (n.kind) {
        case Number::Unsigned:
          append_integer(out, n.u);
          break;
        case Number::Signed:
          append_integer(out, n.i);
          break;
        case Number::Float:
          out += json_float_text(n.f);
          break;
      }
      return true;
    }
  }
}

// The members are written as they come; only an object whose keys are not
// strictly ascending is rewritten in key order, each key's last value kept.
bool JsonRecordReader::compact_object(std::string& out, bool texts_only) {
  const std::size_t object_at = out.size();
  out.push_back('{');
  // compact_members_ and compact_keys_ are stacks shared by all nested objects: each works above
  // the sizes it found and cuts back to them at the end. Members hold offsets instead of pointers,
  // as nested objects may make the buffers reallocate.
  const std::size_t members_begin = compact_members_.size();
  const std::size_t keys_begin = compact_keys_.size();
  const auto key_of = [&](const CompactMember& m) {
    return m.key_in_input ? in_.substr(m.key_at, m.key_size)
                          : std::string_view(compact_keys_).substr(m.key_at, m.key_size);
  };
  bool first = true, ok = true, has_key = false, escaped = false, ascending = true;
  std::string_view key;
  while ((ok = next_key_view(first, has_key, string_scratch_, key, escaped)) && has_key) {
    // A key without escapes is the input's own text (append_string writes
    // its literal); a decoded one is kept aside, as the next key's decoding
    // overwrites it.
    CompactMember member{!escaped, 0, key.size(), 0, 0};
    if (escaped) {
      member.key_at = compact_keys_.size();
      compact_keys_.append(key);
    } else {
      member.key_at = static_cast<std::size_t>(key.data() - in_.data());
    }
    const bool is_first = compact_members_.size() == members_begin;
    // Nested objects have cut their members off again, so back() is this object's previous member.
    // An equal key counts as out of order too, which sends duplicates through the rewrite.
    if (!is_first && key_of(compact_members_.back()) >= key_of(member)) ascending = false;
    if (!is_first) out.push_back(',');
    member.text_at = out.size();
    append_string(out, key_of(member), escaped);
    out.push_back(':');
    // A nested value reuses string_scratch_, so key may be stale from here on; member does not
    // depend on it.
    if (!(ok = object_colon() && (texts_only ? compact_text_value(out) : compact_value(out)))) break;
    member.text_size = out.size() - member.text_at;
    compact_members_.push_back(member);
  }
  ok = end_container(ok, '}');
  if (ok && !ascending) {
    // Reordered through scratch that every object shares: no nested object
    // is being read any more.
    reorder_texts_.assign(out, object_at);
    // The view holds because nothing is added to compact_members_ until the rewrite is done.
    const std::span<const CompactMember> members(compact_members_.data() + members_begin,
                                                 compact_members_.size() - members_begin);
    reorder_order_.resize(members.size());
    std::iota(reorder_order_.begin(), reorder_order_.end(), std::size_t{0});
    const auto before = [&](std::size_t a, std::size_t b) { return key_of(members[a]) < key_of(members[b]); };
    // Only a strictly smaller key moves ahead, so equal keys keep their reading order, on which
    // the choice of the last one rests. For {"b":1,"a":2,"b":3} the order becomes 1, 0, 2; member
    // 0 is passed over for member 2, and the text is {"a":2,"b":3}.
    if (reorder_order_.size() <= 16) {
      // A few members: sorted in place, without the buffer of stable_sort.
      for (std::size_t i = 1; i < reorder_order_.size(); ++i) {
        for (std::size_t j = i; j > 0 && before(reorder_order_[j], reorder_order_[j - 1]); --j) {
          std::swap(reorder_order_[j], reorder_order_[j - 1]);
        }
      }
    } else {
      std::stable_sort(reorder_order_.begin(), reorder_order_.end(), before);
    }
    // Cuts back to just behind the opening brace; the members now exist in reorder_texts_ alone.
    out.resize(object_at + 1);
    for (std::size_t k = 0; k < reorder_order_.size(); ++k) {
      const CompactMember& m = members[reorder_order_[k]];
      // Of equal keys, which sit together in reading order, the last wins.
      if (k + 1 < reorder_order_.size() && key_of(members[reorder_order_[k + 1]]) == key_of(m)) continue;
      if (out.size() > object_at + 1) out.push_back(',');
      // text_at counts from the start of out, but the copy begins at object_at.
      out.append(reorder_texts_, m.text_at - object_at, m.text_size);
    }
  }
  if (ok) out.push_back('}');
  // Done after a failure as well, so that the enclosing object finds its own members on top.
  compact_members_.resize(members_begin);
  compact_keys_.resize(keys_begin);
  return ok;
}

// A member's value where only strings are allowed; anything else is refused for its type.
bool JsonRecordReader::compact_text_value(std::string& out) {
  const auto c = skip_white_space();
  if (!c) return fail_peek("EOF while parsing a value");
  if (*c != '"') return invalid_type_here("a string");
  return compact_string(out);
}

// Expects the cursor on the opening quote. The text is written out before string_scratch_ is used
// again.
bool JsonRecordReader::compact_string(std::string& out) {
  ++index_;
  std::string_view text;
  bool escaped = false;
  if (!scan_string(string_scratch_, text, escaped)) return false;
  append_string(out, text, escaped);
  return true;
}

// Stores a text that is not in the input as it stands. A reader made from plain input gets its own
// store on first need; that store dies with the reader, so such views must not outlive it.
std::string_view JsonRecordReader::keep(std::string_view text) {
  if (texts_ == nullptr) {
    own_texts_ = std::make_unique<AnswerTexts>(std::string());
    texts_ = own_texts_.get();
  }
  return texts_->keep(text);
}

// Compares what was read since start with its compact form. {"a":1} is already compact and is
// returned as a view of the input, while {"a": 1} differs by a space and its compact form is
// stored.
std::string_view JsonRecordReader::view_of(std::size_t start, const std::string& compact) {
  const std::string_view read = in_.substr(start, index_ - start);
  return read == compact ? read : keep(compact);
}

Status JsonRecordReader::read_text(std::string_view& out) {
  const auto c = skip_white_space();
  if (!c) return status(fail_peek("EOF while parsing a value"));
  if (*c != '"') return status(invalid_type_here("a string"));
  ++index_;
  std::string_view text;
  bool escaped = false;
  if (!scan_string(string_scratch_, text, escaped)) return status(false);
  // A decoded string lies in string_scratch_, which the next read overwrites, so it has to be
  // stored; an unescaped one is a view of the input.
  out = escaped ? keep(text) : text;
  return {};
}

Status JsonRecordReader::read_compact_text(std::string_view& out) {
  // Skipped before start is taken: white space ahead of the value would make the comparison in
  // view_of fail.
  skip_white_space();
  const std::size_t start = index_;
  // compact_value appends, so the text of the previous read has to go.
  compact_scratch_.clear();
  if (!compact_value(compact_scratch_)) return status(false);
  out = view_of(start, compact_scratch_);
  return {};
}

Status JsonRecordReader::read_compact_map(std::string_view& out, bool texts_only) {
  skip_white_space();
  const std::size_t start = index_;
  if (!open_container('{', "a map")) return status(false);
  compact_scratch_.clear();
  // The brace is consumed and its level taken by open_container, as compact_object expects.
  if (!compact_object(compact_scratch_, texts_only)) return status(false);
  out = view_of(start, compact_scratch_);
  return {};
}

// Nothing but white space may follow the value. Without this call, text behind a complete value
// goes unnoticed.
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

Result<std::string> read_compact_document(std::string_view text) {
  JsonRecordReader reader(text);
  std::string compact;
  WICK_TRY(reader.read_compact_value(compact));
  WICK_TRY(reader.finish());
  return compact;
}

// Appends the compact form of each element to elements. After a failure the ones read so far stay
// there, with the last possibly incomplete.
Status read_compact_elements(std::string_view text, std::vector<std::string>& elements) {
  JsonRecordReader reader(text);
  WICK_TRY(reader.read_list([&] { return reader.read_compact_value(elements.emplace_back()); }));
  return reader.finish();
}

// A text that cannot be read as an object gives an empty list, and members read before the failure
// are dropped. The caller cannot tell this from an object without members.
std::vector<std::pair<std::string, std::string>> compact_object_members(std::string_view compact) {
  std::vector<std::pair<std::string, std::string>> members;
  JsonRecordReader reader(compact);
  const Status read = reader.read_map([&](const std::string& key) {
    // The reference is used up before the next member is added, which may move the vector's
    // contents.
    auto& member = members.emplace_back(key, std::string());
    return reader.read_compact_value(member.second);
  });
  if (!read) members.clear();
  return members;
}

}  // namespace wick
