/*
 * Pins the exact bytes the JSON writer puts out and holds its different ways to a text together.
 * Tables fix the layout of floats, the escaping of strings and both forms of whole values; two
 * loops then run through ranges of control characters and read the result back with Json::parse.
 * The pretty form is made from the value, from compact text and piece by piece, and the last two
 * are compared with the first, so a layout changed in only one of them fails here.
 */
#include "core/json_text.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

TEST(JsonFloatText, LaysOutLikeTheShortestRoundTrip) {
  struct Case {
    double value;
    const char* text;
  };
  // Rows stand on both sides of each switch of layout: 1e15 is written out and 1e16 is not,
  // 0.00001 is and 0.000001 becomes 1e-6. Doubles near 1234567890123456.7 lie 0.25 apart; the
  // nearest one is ...456.75, and the text ending in .8 reads back as that same double.
  const Case cases[] = {
      {100.0, "100.0"},
      {1.5, "1.5"},
      {0.1, "0.1"},
      {-2.5, "-2.5"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1234567890123456.7, "1234567890123456.8"},
      {1.2345678901234568e17, "1.2345678901234568e17"},
      {0.00001, "0.00001"},
      {0.00001234, "0.00001234"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {-1.5e-7, "-1.5e-7"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e308"},
      {std::nan(""), "null"},
      {std::numeric_limits<double>::infinity(), "null"},
  };
  for (const auto& c : cases) EXPECT_EQ(json_float_text(c.value), c.text) << c.text;
}

TEST(JsonStringLiteral, EscapesOnlyWhatJsonRequires) {
  struct Case {
    const char* name;
    std::string text;
    std::string literal;
  };
  const Case cases[] = {
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {"NUL", std::string("\0", 1), R"("\u0000")"},
      {"U+0001", "\x01", R"("\u0001")"},
      {"U+001F lower-case hex", "\x1f", R"("\u001f")"},
      {"U+007F as is", "\x7f", "\"\x7f\""},
      {"slash as is", "a/b", R"("a/b")"},
      {"non-ASCII as UTF-8", "é€😀", "\"é€😀\""},
      {"line and paragraph separators escaped", "a\u2028b\u2029", R"("a\u2028b\u2029")"},
      {"a right-to-left override between plain runs", "cv\u202efdp.exe", R"("cv\u202efdp.exe")"},
      {"their neighbours U+2027, U+202F and U+206A as UTF-8", "\u2027\u202f\u206a", "\"\u2027\u202f\u206a\""},
      {"a lone 0xE2 byte, last or before ASCII, as is",
       "\xe2"
       "a\xe2",
       "\"\xe2"
       "a\xe2\""},
      {"escapes between plain runs", "ab\"cd\\ef\x01gh\n", R"("ab\"cd\\ef\u0001gh\n")"},
      {"escapes back to back at both ends", "\"\\x\t\x02", R"("\"\\x\t\u0002")"},
      {"C1 controls U+0080 and U+009F", "\u0080a\u009f", R"("\u0080a\u009f")"},
      {"CSI U+009B between plain runs", "ab\u009b2Jcd", R"("ab\u009b2Jcd")"},
      {"U+00A0 and U+00C2 past the C1 range as UTF-8", "\u00a0\u00c2", "\"\u00a0\u00c2\""},
      {"a lone 0xC2 byte, last or before ASCII, as is", "a\xc2", "\"a\xc2\""},
  };
  for (const auto& c : cases) EXPECT_EQ(json_string_literal(c.text), c.literal) << c.name;
}

// Every C1 control, in the pretty and compact forms of a whole value: a
// terminal showing `-o json` gets none of them raw.
TEST(JsonStringLiteral, EscapesEveryC1Control) {
  for (char32_t c = 0x80; c <= 0x9F; ++c) {
    // From U+0080 to U+009F the second UTF-8 byte is the code point's own value, so 0xC2 and `c`
    // make the character.
    const std::string raw = {static_cast<char>(0xC2), static_cast<char>(c)};
    static constexpr char kHex[] = "0123456789abcdef";
    const std::string escaped = std::string("\\u00") + kHex[c >> 4] + kHex[c & 0xF];
    Json value = Json::object();
    // Puts the character into a key and into an array element, which append_value writes from
    // different places.
    value["k" + raw] = Json::array({"x" + raw});
    EXPECT_EQ(to_json_compact(value), "{\"k" + escaped + "\":[\"x" + escaped + "\"]}");
    EXPECT_EQ(to_json_pretty(value), "{\n  \"k" + escaped + "\": [\n    \"x" + escaped + "\"\n  ]\n}");
    // And it reads back as the same value.
    EXPECT_EQ(Json::parse(to_json_compact(value)), value);
  }
}

// Every line layout control, in the pretty and compact forms of a whole
// value: a terminal showing `-o json` lays out none of what follows it
// otherwise than it reads.
TEST(JsonStringLiteral, EscapesEveryLineLayoutControl) {
  // Runs over more than the controls, so that their neighbours are held to stay raw UTF-8.
  for (char32_t c = 0x2000; c <= 0x206F; ++c) {
    // The three UTF-8 bytes by hand: 0xE2, then two groups of six bits, each with 0x80 set. U+202E
    // gives E2 80 AE.
    const std::string raw = {static_cast<char>(0xE2), static_cast<char>(0x80 | (c >> 6 & 0x3F)),
                             static_cast<char>(0x80 | (c & 0x3F))};
    static constexpr char kHex[] = "0123456789abcdef";
    // States the escaped ranges on its own instead of calling is_line_layout_control, so a change
    // to what the writer escapes fails here.
    const bool layout = (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    const std::string written = layout ? std::string("\\u20") + kHex[c >> 4 & 0xF] + kHex[c & 0xF] : raw;
    Json value = Json::object();
    value["k" + raw] = Json::array({"x" + raw});
    // Adds the code point, in decimal, to the message of each check below that fails.
    SCOPED_TRACE(static_cast<unsigned>(c));
    EXPECT_EQ(to_json_compact(value), "{\"k" + written + "\":[\"x" + written + "\"]}");
    EXPECT_EQ(to_json_pretty(value), "{\n  \"k" + written + "\": [\n    \"x" + written + "\"\n  ]\n}");
    EXPECT_EQ(Json::parse(to_json_compact(value)), value);
  }
}

TEST(JsonText, PrettyAndCompactLayouts) {
  struct Case {
    const char* name;
    Json value;
    const char* pretty;
    const char* compact;
  };
  // Members are ordered by byte, so "B" comes before "a". The last row holds brackets, commas, a
  // colon and an escaped quote inside strings, where append_pretty_of_compact must neither break a
  // line nor change the level.
  const Case cases[] = {
      {"null", nullptr, "null", "null"},
      {"booleans", Json::array({true, false}), "[\n  true,\n  false\n]", "[true,false]"},
      {"empty containers", Json::parse(R"({"a":[],"b":{}})"), "{\n  \"a\": [],\n  \"b\": {}\n}", R"({"a":[],"b":{}})"},
      {"empty array", Json::array(), "[]", "[]"},
      {"empty object", Json::object(), "{}", "{}"},
      {"members in key order", Json::parse(R"({"b":1,"a":2,"B":3})"), "{\n  \"B\": 3,\n  \"a\": 2,\n  \"b\": 1\n}",
       R"({"B":3,"a":2,"b":1})"},
      {"nesting", Json::parse(R"({"c":[1,{"d":null}]})"),
       "{\n  \"c\": [\n    1,\n    {\n      \"d\": null\n    }\n  ]\n}", R"({"c":[1,{"d":null}]})"},
      {"integers exact",
       Json::array({std::numeric_limits<std::uint64_t>::max(), std::numeric_limits<std::int64_t>::min()}),
       "[\n  18446744073709551615,\n  -9223372036854775808\n]", "[18446744073709551615,-9223372036854775808]"},
      {"floats in arrays", Json::array({1e16, 100.0}), "[\n  1e16,\n  100.0\n]", "[1e16,100.0]"},
      {"keys escaped", Json::object({{"a\tb", "/"}}), "{\n  \"a\\tb\": \"/\"\n}", "{\"a\\tb\":\"/\"}"},
      {"texts that hold the layout's characters", Json::object({{"k:{", Json::array({"a,[]", "q\"}{\\", ""})}}),
       "{\n  \"k:{\": [\n    \"a,[]\",\n    \"q\\\"}{\\\\\",\n    \"\"\n  ]\n}", R"({"k:{":["a,[]","q\"}{\\",""]})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_json_pretty(c.value), c.pretty) << c.name;
    EXPECT_EQ(to_json_compact(c.value), c.compact) << c.name;
    // Not empty, so a call that replaced `out` instead of appending to it would show.
    std::string appended = "x";
    append_json_compact(appended, c.value);
    EXPECT_EQ(appended, std::string("x") + c.compact) << c.name;
    std::string from_compact;
    // Starts from the row's own compact text, not from what to_json_compact returned, so the two
    // checks fail independently.
    append_pretty_of_compact(from_compact, c.compact, 0);
    EXPECT_EQ(from_compact, c.pretty) << c.name;
  }
}

TEST(JsonText, PrettyOfCompactNestedDeeper) {
  // A value laid out as a member of an object one level down.
  const Json inner = Json::parse(R"({"a":[1,{}],"b":"x"})");
  const std::string whole = to_json_pretty(Json{{"outer", inner}});
  std::string spliced = "{\n  \"outer\": ";
  // The key already stands on the line, so the value begins there; at level 1 its members are
  // indented by four spaces and its closing brace by two, in line with "outer".
  append_pretty_of_compact(spliced, to_json_compact(inner), 1);
  spliced += "\n}";
  EXPECT_EQ(spliced, whole);
}

TEST(JsonText, DeepNestingIndentsEveryLevel) {
  Json value = 1;
  // Wraps the number in 127 arrays, one per turn, the deepest nesting parse_json accepts.
  for (int i = 0; i < 127; ++i) value = Json::array({value});
  std::string expected;
  // The opening brackets stand at 0 to 252 spaces, the number at 254, and the closing brackets go
  // back from 252 to 0.
  for (int i = 0; i < 127; ++i) expected += std::string(2 * i, ' ') + "[\n";
  expected += std::string(2 * 127, ' ') + "1";
  for (int i = 126; i >= 0; --i) expected += "\n" + std::string(2 * i, ' ') + "]";
  EXPECT_EQ(to_json_pretty(value), expected);
  EXPECT_EQ(to_json_compact(value), std::string(127, '[') + "1" + std::string(127, ']'));
  std::string from_compact;
  append_pretty_of_compact(from_compact, to_json_compact(value), 0);
  EXPECT_EQ(from_compact, expected);
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

// Writes `value` through the writer: containers opened and closed, members
// and elements begun, scalars (and, below `whole_from`, containers) whole.
void write_piecewise(PrettyJsonWriter& json, std::string& out, const Json& value, int depth, int whole_from) {
  // `depth` counts from the value first passed in, not from the writer's level. With `whole_from`
  // 1 the outermost container is opened piece by piece and what it holds is written whole.
  if (!value.is_structured() || depth >= whole_from) {
    json.value(out, value);
    return;
  }
  if (value.is_object()) {
    json.open_object(out);
    for (auto it = value.begin(); it != value.end(); ++it) {
      // key() and element() must come before the nested call: they write the comma, line break and
      // indent, which neither value() nor the opening of a container adds.
      json.key(out, it.key());
      write_piecewise(json, out, it.value(), depth + 1, whole_from);
    }
  } else {
    json.open_array(out);
    for (const Json& element : value) {
      json.element(out);
      write_piecewise(json, out, element, depth + 1, whole_from);
    }
  }
  // Serves both kinds, as the writer remembers which bracket it opened. An empty container gets
  // here without a turn of its loop and reads {} or [].
  json.close(out);
}

// Piece by piece, at any depth the pieces stop at, the text is the pretty
// form of the whole value; nested under a level, it is that value's text as
// a member of a larger one.
TEST(PrettyJsonWriter, WritesThePrettyFormOfTheWholeValue) {
  const char* const values[] = {
      R"({})",
      R"([])",
      R"({"files": [], "from": 3})",
      R"({"a": {"b": [1, [], {}, [2, {"c": null}]], "d": "e\n\u0001"}, "items": [{"x": 1.5}, true]})",
      R"([[[]], [{}], [[1, 2], {"k": [false]}]])",
      // Keys and strings with C1 controls, escaped as the whole value's are.
      R"({"k\u009b": ["\u0085x", {"\u0080": "\u009f"}]})",
  };
  for (const char* text : values) {
    const Json value = Json::parse(text);
    // In the fourth text {"c": null} lies at depth 4 and is therefore still written whole at 4;
    // only the nested run below, with 99, opens it piece by piece.
    for (int whole_from = 1; whole_from <= 4; ++whole_from) {
      PrettyJsonWriter json;
      std::string out;
      write_piecewise(json, out, value, 0, whole_from);
      EXPECT_EQ(out, to_json_pretty(value)) << text << " whole from depth " << whole_from;
    }
    // Level 1 stands for one container around the value that this writer did not open, which is
    // what append_json_pretty is told below.
    PrettyJsonWriter nested(1);
    std::string member;
    write_piecewise(nested, member, value, 0, 99);
    std::string expected;
    append_json_pretty(expected, value, 1);
    EXPECT_EQ(member, expected) << text;
  }
}

TEST(PrettyJsonWriter, RecordsAreTheArrayOfAMember) {
  const std::vector<std::string> none;
  const std::vector<std::string> two = {R"({"a":1,"b":[]})", R"("x")"};
  // The records are compact text already, so writing one is a plain append; append_pretty_records
  // empties its buffer before each record.
  const auto copy = [](std::string& out, const std::string& compact) { out += compact; };
  for (const auto* records : {&none, &two}) {
    Json array = Json::array();
    for (const std::string& r : *records) array.push_back(Json::parse(r));
    // Ends where the array must begin, after the key of a top-level member. The empty list has to
    // give [] on that same line.
    std::string out = "{\n  \"results\": ";
    append_pretty_records(out, *records, copy);
    EXPECT_EQ(out + "\n}", to_json_pretty(Json{{"results", array}}));
  }
}

}  // namespace
}  // namespace wick
