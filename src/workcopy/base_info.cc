/*
 * Reads and writes the small JSON record of a working copy's base. Reading first finds the span of
 * the whole value, refuses anything but blanks behind it and lets the JSON library check the
 * syntax. A second scan then walks the members as raw text, which still shows a repeated key that
 * a parsed object would fold into one. Each known value goes to its reader as a view into the
 * caller's bytes. Writing builds the text by hand, which fixes the order and the indent.
 */
#include "workcopy/base_info.h"

#include <set>

#include "core/json.h"
#include "core/json_read_error.h"
#include "core/json_text.h"
#include "core/text.h"

namespace wick {
namespace {

constexpr std::string_view kExpected = "struct BaseInfo";

// Finds where JSON values end without judging them; the JSON library then
// reads each value found. Only the span matters here, so a malformed value
// either yields a span the library refuses or an error of its own.
class Spans {
 public:
  explicit Spans(std::string_view text) : text_(text) {}

  std::size_t pos() const { return pos_; }
  bool at_end() const { return pos_ >= text_.size(); }
  // NUL stands for the end, so comparing against a wanted character fails there without reading
  // past the text.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  void skip_blanks() {
    while (!at_end() && is_blank_or_line_end(text_[pos_])) ++pos_;
  }
  // Blanks are consumed even when the answer is false, but the other character stays, so a caller
  // can go on to try the next candidate.
  bool take(char c) {
    skip_blanks();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  // The span of the value that starts at the next non-blank byte.
  Result<std::string_view> value() {
    skip_blanks();
    const std::size_t start = pos_;
    if (at_end()) return Error("EOF while parsing a value");
    const char c = text_[pos_];
    if (c == '"') {
      WICK_TRY(string());
    } else if (c == '{' || c == '[') {
      WICK_TRY(container());
    } else {
      // Numbers and words run up to a blank or a delimiter: `3}` gives `3`. The span is empty if a
      // delimiter comes first.
      while (!at_end() && !is_blank_or_line_end(text_[pos_]) && text_[pos_] != ',' && text_[pos_] != '}' &&
             text_[pos_] != ']' && text_[pos_] != ':') {
        ++pos_;
      }
    }
    return text_.substr(start, pos_ - start);
  }

 private:
  Status string() {
    ++pos_;  // the opening quote
    while (!at_end()) {
      const char c = text_[pos_++];
      if (c == '\\') {
        // Steps over the escaped byte so that `\"` does not end the string. After a final
        // backslash this passes the end, which at_end() allows for.
        ++pos_;
      } else if (c == '"') {
        return {};
      }
    }
    return Error("EOF while parsing a string");
  }

  Status container() {
    int depth = 0;
    while (!at_end()) {
      const char c = text_[pos_];
      // Strings are skipped whole, so brackets inside them do not count.
      if (c == '"') {
        WICK_TRY(string());
        continue;
      }
      ++pos_;
      if (c == '{' || c == '[') {
        // Nesting of exactly kMaxJsonDepth passes; one level more is refused before the library
        // sees the value.
        if (++depth > kMaxJsonDepth) return Error("recursion limit exceeded");
      } else if (c == '}' || c == ']') {
        // Kinds of brackets are not matched: `[}` closes here and is left for the library to
        // refuse.
        if (--depth == 0) return {};
      }
    }
    return Error("EOF while parsing a value");
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The library's message for a text that is not one JSON value.
Error syntax_error(std::string_view text) {
  try {
    // Parsed only for the exception it throws.
    const Json parsed = Json::parse(text);
    (void)parsed;
  } catch (const Json::exception& e) {
    std::string message = e.what();
    // The library puts a bracketed tag before its message; the text after "] " is kept.
    const auto tag_end = message.find("] ");
    return Error(tag_end == std::string::npos ? message : message.substr(tag_end + 2));
  }
  return Error("invalid JSON text");
}

Status check_value(std::string_view span) {
  if (!Json::accept(span)) return syntax_error(span);
  return {};
}

Result<std::string> key_text(std::string_view span) {
  if (span.empty() || span.front() != '"') {
    return Error("key must be a string");
  }
  WICK_TRY(check_value(span));
  return Json::parse(span).get<std::string>();
}

}  // namespace

Result<BaseInfo> parse_base_info(std::string_view bytes) {
  Spans spans(bytes);
  WICK_ASSIGN(std::string_view whole, spans.value());
  spans.skip_blanks();
  // Comes before the syntax check, so `{"revision": 2}x` is reported as trailing characters.
  if (!spans.at_end()) return Error("trailing characters");
  WICK_TRY(check_value(whole));
  if (whole.front() != '{') {
    return invalid_type_error(unexpected_text(Json::parse(whole)), kExpected);
  }

  Spans members(whole);
  (void)members.take('{');
  BaseInfo info;
  std::set<std::string> seen;
  bool first = true;
  while (!members.take('}')) {
    if (!first && !members.take(',')) return Error("expected `,` or `}`");
    first = false;
    WICK_ASSIGN(std::string_view key_span, members.value());
    WICK_ASSIGN(std::string key, key_text(key_span));
    if (!members.take(':')) return Error("expected `:`");
    WICK_ASSIGN(std::string_view value, members.value());
    const bool known = key == "revision" || key == "change_set";
    // Checked before the value is read, so a second null `change_set` is a duplicate too.
    if (known && !seen.insert(key).second) return duplicate_field_error(key);
    if (key == "revision") {
      WICK_ASSIGN(info.revision, read_base_info_number(value));
    } else if (key == "change_set") {
      WICK_ASSIGN(info.change_set, read_change_set_ref(value));
    }
  }
  // Asks the set because 0, the field's initial value, is also a valid revision.
  if (!seen.contains("revision")) return missing_field_error("revision");
  return info;
}

std::string base_info_text(const BaseInfo& info) {
  std::string out = "{\n  \"revision\": " + std::to_string(info.revision);
  if (info.change_set) {
    const ChangeSetRef& cs = *info.change_set;
    // Each later member brings its own leading comma, so none is left dangling when `change_set`
    // or `state` is absent.
    out += ",\n  \"change_set\": {\n    \"id\": " + json_string_literal(cs.id) +
           ",\n    \"number\": " + std::to_string(cs.number);
    if (cs.state) out += ",\n    \"state\": " + json_string_literal(*cs.state);
    out += "\n  }";
  }
  out += "\n}\n";
  return out;
}

}  // namespace wick
