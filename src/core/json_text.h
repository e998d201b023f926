// The one JSON writer of the program: every JSON text it prints goes through
// here. Pretty form: two-space indent, members in key order. Compact form: no
// blanks. Strings escape only `"`, `\`, the short escapes \b \t \n \f \r and
// other characters below U+0020 and the C1 controls U+0080 to U+009F as
// \u00xx, and the line layout controls (is_line_layout_control in
// core/unicode.h: U+2028, U+2029, the bidirectional controls) as \u20xx;
// everything else (U+007F and "/" included) is written as its UTF-8 bytes. Integers are written exactly;
// other numbers in the shortest text that reads back, laid out as 1e16,
// 1000000000000000.0, 1.5e-7, 100.0, 0.00001.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/json_fwd.h"

namespace wick {

std::string to_json_pretty(const Json& value);
std::string to_json_compact(const Json& value);

// The same texts appended to `out`, for writers that build one large text.
void append_json_compact(std::string& out, const Json& value);
// Appends the pretty form of `value` as it reads nested `level` containers
// deep in a larger value: its inner lines indented for that depth, its first
// line not indented.
void append_json_pretty(std::string& out, const Json& value, int level);

// A JSON string literal of `text`, quotes included, escaped as above.
std::string json_string_literal(std::string_view text);
void append_json_string_literal(std::string& out, std::string_view text);
// What lies between the quotes of that literal, for a literal written in
// parts: `text` must not end inside a character (see utf8_cut_before).
void append_json_string_chars(std::string& out, std::string_view text);

// Appends the pretty form of the value whose compact form is `compact` (a
// text to_json_compact wrote, or one in the same form), laid out as
// to_json_pretty lays out a value nested `level` levels deep: the first
// line is not indented, the following ones are.
void append_pretty_of_compact(std::string& out, std::string_view compact, int level);

// The pretty form laid out piece by piece, for writers that print a large
// document as it comes instead of building its value: containers open and
// close, members and elements begin, and the values between are written
// whole. The writer holds only its open containers; each step appends to
// the `out` it is given, so the text may go out in parts. Members must come
// in key order, the order to_json_pretty writes them in.
class PrettyJsonWriter {
 public:
  // A writer whose first container is nested `level` containers deep.
  explicit PrettyJsonWriter(int level = 0) : level_(level) {}

  void open_object(std::string& out) { open(out, '}'); }
  void open_array(std::string& out) { open(out, ']'); }
  // Closes the innermost container; one that holds nothing reads {} or [].
  void close(std::string& out);
  // Begins the next member of the innermost object: its key and ": ".
  void key(std::string& out, std::string_view key);
  // Begins the next element of the innermost array.
  void element(std::string& out) { next_line(out); }
  // A whole value, after key() or element().
  void value(std::string& out, const Json& value) const;
  // The same for the value whose compact text is `compact`.
  void value_of_compact(std::string& out, std::string_view compact) const;

 private:
  struct Open {
    char close;
    bool filled;
  };
  void open(std::string& out, char close);
  void next_line(std::string& out);
  int depth() const { return level_ + static_cast<int>(open_.size()); }

  int level_;
  std::vector<Open> open_;
};

// Appends `records` as the pretty array of a member of a top-level object
// ("[]" when empty), each record written in compact form by
// `append_compact(text, record)` and then laid out: the records of a large
// answer are printed without a value tree.
template <class Records, class AppendCompact>
void append_pretty_records(std::string& out, const Records& records, AppendCompact&& append_compact) {
  PrettyJsonWriter json(1);
  json.open_array(out);
  std::string compact;
  for (const auto& record : records) {
    json.element(out);
    compact.clear();
    append_compact(compact, record);
    json.value_of_compact(out, compact);
  }
  json.close(out);
}

// A float in the writer's layout (100.0, 1e16, 1.5e-7); non-finite values
// are written as "null".
std::string json_float_text(double value);

}  // namespace wick
