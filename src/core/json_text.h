// The one JSON writer of the program: every JSON text it prints goes through
// here. Pretty form: two-space indent, members in key order. Compact form: no
// blanks. Strings escape only `"`, `\`, the short escapes \b \t \n \f \r and
// other characters below U+0020 and the C1 controls U+0080 to U+009F as
// \u00xx; everything else (U+007F and "/" included) is written as its UTF-8
// bytes. Integers are written exactly;
// other numbers in the shortest text that reads back, laid out as 1e16,
// 1000000000000000.0, 1.5e-7, 100.0, 0.00001.
#pragma once

#include <string>
#include <string_view>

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

// Appends the pretty form of the value whose compact form is `compact` (a
// text to_json_compact wrote, or one in the same form), laid out as
// to_json_pretty lays out a value nested `level` levels deep: the first
// line is not indented, the following ones are.
void append_pretty_of_compact(std::string& out, std::string_view compact, int level);

// Appends `records` as the pretty array of a member of a top-level object
// ("[]" when empty), each record written in compact form by
// `append_compact(text, record)` and then laid out: the records of a large
// answer are printed without a value tree.
template <class Records, class AppendCompact>
void append_pretty_records(std::string& out, const Records& records, AppendCompact&& append_compact) {
  if (records.empty()) {
    out += "[]";
    return;
  }
  out += "[\n    ";
  std::string compact;
  bool first = true;
  for (const auto& record : records) {
    if (!first) out += ",\n    ";
    first = false;
    compact.clear();
    append_compact(compact, record);
    append_pretty_of_compact(out, compact, 2);
  }
  out += "\n  ]";
}

// A float in the writer's layout (100.0, 1e16, 1.5e-7); non-finite values
// are written as "null".
std::string json_float_text(double value);

}  // namespace wick
