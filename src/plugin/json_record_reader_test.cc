/*
 * Feeds short JSON documents to the record reader and compares what comes back, either a value or
 * the refusal's message with its line and column. Cases that read a record go through one helper
 * that folds the whole outcome into a single string, so a table row needs just an input and an
 * expected text. The other tests call the value, compact-text, string and view reads directly, and
 * the last one covers reading a whole document. A reader moves forward through one text, so every
 * document gets a fresh reader, and its text must outlive it.
 */
#include "plugin/json_record_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

using Field = JsonRecordReader::Field;

// A record of two fields: `id` (u64, required) and `tags` (list of texts,
// defaulted), read from `text`; returns the error message or "ok".
std::string read_pair(const std::string& text) {
  // The flags are optional_in_object, then optional_in_array. `id` may be missing from neither
  // shape, while `tags` may be missing from both, so `{}` and `[]` are refused over `id` and `[7]`
  // is accepted with no tags.
  static constexpr Field kFields[] = {{"id", false, false}, {"tags", true, true}};
  JsonRecordReader r(text);
  std::uint64_t id = 0;
  std::vector<std::string> tags;
  // The callback gets the field's index in kFields, not its place in the input, so an object may
  // list its members in any order. The indexes here must follow the order of kFields.
  Status read = r.read_record("Pair", kFields, [&](std::size_t i) {
    if (i == 0) return r.read_u64(id);
    // The element is appended first and filled in place. The reference is used up before the next
    // append, which may move the vector's elements.
    return r.read_list([&] { return r.read_string(tags.emplace_back()); });
  });
  // The end of the text is checked only after the record was read, so an earlier refusal is not
  // replaced. This step is what refuses `{"id":7} x`, where the record itself is complete by
  // column 8 and the stray text stands at column 10.
  if (read) read = r.finish();
  if (!read) return read.error().to_string();
  // Tags are reported by their count, not their text: `["a","b"]` gives "2", and an absent list
  // gives "0" because the vector keeps its initial empty state.
  return "ok " + std::to_string(id) + " " + std::to_string(tags.size());
}

// Columns count from 1, and the place depends on when a fault is noticed. A repeated key is
// noticed once it is read whole: in `{"id":7,"id":8}` the second key's closing quote is byte 12. A
// value of the wrong kind is placed after it when it was consumed, as null ending at column 19,
// but an object where a list belongs is placed before its unread brace, at column 15.
TEST(JsonRecordReader, RecordShapes) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {R"({"id":7})", "ok 7 0"},
      {R"({"id":7,"tags":["a","b"]})", "ok 7 2"},
      {"[7]", "ok 7 0"},
      {R"([7,["a"]])", "ok 7 1"},
      {R"({"other":{"deep":[1,{"x":null}]},"id":7})", "ok 7 0"},
      // A skipped member's value is checked for its grammar only: whatever it
      // holds is skipped, even what no field could take.
      {R"({"big":1e999,"neg":-0.5E-3,"id":7,"s":["\ud800","\udc00"]})", "ok 7 0"},
      {"{\"bytes\":\"\xff\xfe\",\"id\":7}", "ok 7 0"},
      {R"({"id":7,"x":[1,]})", "expected value at line 1 column 16"},
      {R"({"id":7,"x":{"a":1,}})", "key must be a string at line 1 column 20"},
      {R"({"id":7,"x":[1 2]})", "expected `,` or `]` at line 1 column 16"},
      {R"({"id":7,"x":01})", "invalid number at line 1 column 14"},
      {" \t\r\n{\"id\":7}\n ", "ok 7 0"},
      {R"({})", "missing field `id` at line 1 column 2"},
      {R"({"tags":[]})", "missing field `id` at line 1 column 11"},
      {"[]", "invalid length 0, expected struct Pair with 2 elements at line 1 column 2"},
      {R"([7,[],8])", "trailing characters at line 1 column 7"},
      {R"({"id":7,"id":8})", "duplicate field `id` at line 1 column 12"},
      {R"({"id":7,"tags":null})", "invalid type: null, expected a sequence at line 1 column 19"},
      {R"({"id":7,"tags":{}})", "invalid type: map, expected a sequence at line 1 column 15"},
      {R"("pair")", "invalid type: string \"pair\", expected struct Pair at line 1 column 6"},
      {"7", "invalid type: integer `7`, expected struct Pair at line 1 column 1"},
      {R"({"id":7} x)", "trailing characters at line 1 column 10"},
      {R"({"id":7}{"id":8})", "trailing characters at line 1 column 9"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"   ", "EOF while parsing a value at line 1 column 3"},
      {R"({"id":7)", "EOF while parsing an object at line 1 column 7"},
      {R"({"id":7,})", "trailing comma at line 1 column 9"},
      {R"({"id" 7})", "expected `:` at line 1 column 7"},
      {R"({id:7})", "key must be a string at line 1 column 2"},
      {R"({"id":7,"tags":["a" "b"]})", "expected `,` or `]` at line 1 column 21"},
      {"{\n  \"id\": 7,\n  \"id\": 8\n}", "duplicate field `id` at line 3 column 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_pair(c.text), c.want) << c.text;
}

// "Invalid value" means an integer of the wrong range, "invalid type" another kind of value. A
// number with a fraction or exponent is a float even when it is whole, so `1e2` is refused as
// `100.0`. An integer of 2^64, one past the largest u64, no longer fits an integer form and is
// refused as a float too.
TEST(JsonRecordReader, NumbersAreTypedStrictly) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {R"({"id":18446744073709551615})", "ok 18446744073709551615 0"},
      {R"({"id":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 8"},
      {R"({"id":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 9"},
      {R"({"id":1e2})", "invalid type: floating point `100.0`, expected u64 at line 1 column 9"},
      {R"({"id":18446744073709551616})",
       "invalid type: floating point `18446744073709552000.0`, expected u64 at line 1 column 26"},
      {R"({"id":"7"})", "invalid type: string \"7\", expected u64 at line 1 column 9"},
      {R"({"id":true})", "invalid type: boolean `true`, expected u64 at line 1 column 10"},
      {R"({"id":null})", "invalid type: null, expected u64 at line 1 column 10"},
      {R"({"id":07})", "invalid number at line 1 column 8"},
      {R"({"id":1.})", "invalid number at line 1 column 9"},
      {R"({"id":-})", "invalid number at line 1 column 8"},
      {R"({"id":1e999})", "number out of range at line 1 column 11"},
      {R"({"id":nul})", "expected ident at line 1 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_pair(c.text), c.want) << c.text;

  // The narrower read needs a record of its own because the helper reads `id` as u64, which would
  // accept this number. 4294967296 is 2^32, one more than a u32 holds; its ten digits fill columns
  // 7 to 16, and the refusal names the last.
  JsonRecordReader r(R"({"id":4294967296})");
  std::uint32_t v = 0;
  static constexpr Field kFields[] = {{"id", false, false}};
  const Status read = r.read_record("One", kFields, [&](std::size_t) { return r.read_u32(v); });
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "invalid value: integer `4294967296`, expected u32 at line 1 column 16");
}

// The faults are noticed at different moments. A raw control byte stops the scan where it stands:
// the tab is byte 19 of its document. A byte that is no UTF-8 is reported at the closing quote, so
// 0xff at byte 18 gives column 19.
TEST(JsonRecordReader, StringsAndEscapes) {
  struct Case {
    const char* text;
    const char* want;
  } cases[] = {
      {R"({"id":7,"tags":["\u00e9\ud83d\ude00\n\"\\\/"]})", "ok 7 1"},
      {R"({"id":7,"tags":["a\x"]})", "invalid escape at line 1 column 20"},
      {R"({"id":7,"tags":["\udc00"]})", "lone leading surrogate in hex escape at line 1 column 23"},
      {R"({"id":7,"tags":["\ud800x"]})", "unexpected end of hex escape at line 1 column 24"},
      {"{\"id\":7,\"tags\":[\"a\tb\"]}",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 19"},
      {R"({"id":7,"tags":["abc)", "EOF while parsing a string at line 1 column 20"},
      {R"({"id":7,"tags":[1]})", "invalid type: integer `1`, expected a string at line 1 column 17"},
      {"{\"id\":7,\"tags\":[\"\xff\"]}", "invalid unicode code point at line 1 column 19"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_pair(c.text), c.want) << c.text;
}

TEST(JsonRecordReader, ValuesKeepTheirNumberFormAndLastKey) {
  JsonRecordReader r(R"({"u":1,"i":-2,"f":1.0,"big":1e2,"k":1,"k":2,"n":null,"s":"x"})");
  Json v;
  const Status read = r.read_value(v);
  ASSERT_TRUE(read) << read.error().to_string();
  ASSERT_TRUE(r.finish());
  EXPECT_TRUE(v["u"].is_number_unsigned());
  // Both halves are needed: being an integer does not by itself rule out the unsigned form.
  EXPECT_TRUE(v["i"].is_number_integer() && !v["i"].is_number_unsigned());
  EXPECT_TRUE(v["f"].is_number_float());
  // The writer puts members in key order, so the text differs from the input's order. `1e2` comes
  // out as `100.0` because it was kept as a float, and `k` appears once, with 2.
  EXPECT_EQ(to_json_compact(v), R"({"big":100.0,"f":1.0,"i":-2,"k":2,"n":null,"s":"x","u":1})");
}

// The compact text read in one step is the compact form of the value read
// as a tree, and a refusal is the same message at the same place.
TEST(JsonRecordReader, CompactValueIsTheTreesCompactForm) {
  // One level past the bound: 127 nested arrays are accepted, so the 128th bracket is refused,
  // before any closing bracket is reached.
  const std::string deep = std::string(128, '[') + std::string(128, ']');
  struct Case {
    const char* name;
    std::string text;
    const char* want;  // the compact text, or the refusal
  } cases[] = {
      {"scalars", R"([null,true,false,0,-0,7,-7,1.0,1e2,0.1,1.5e-7,"s"])",
       R"([null,true,false,0,-0.0,7,-7,1.0,100.0,0.1,1.5e-7,"s"])"},
      {"integer edges", "[18446744073709551615,18446744073709551616,-9223372036854775808,-9223372036854775809]",
       "[18446744073709551615,1.8446744073709552e19,-9223372036854775808,-9.223372036854776e18]"},
      {"white space dropped", " { \"b\" : [ 1 , { } , [ ] ] ,\n\"a\":{\"y\":1,\"x\":2} } ",
       R"({"a":{"x":2,"y":1},"b":[1,{},[]]})"},
      {"a repeated key keeps its last value in key order", R"({"k":1,"a":0,"k":{"z":1,"y":[2]},"b":3})",
       R"({"a":0,"b":3,"k":{"y":[2],"z":1}})"},
      {"keys ordered by their decoded bytes", R"({"\u0023":1,"\"":2,"!":3,"\u00e9":4,"z":5})",
       R"({"!":3,"\"":2,"#":1,"z":5,"é":4})"},
      {"string escapes rewritten as the writer writes them", R"(["\/\u00e9\ud83d\ude00\b\u001f\u007f","plain é"])",
       "[\"/é😀\\b\\u001f\x7f\",\"plain é\"]"},
      {"C1 controls escaped as the writer escapes them, raw or escaped in the input",
       "[\"a\xc2\x9b\",\"\\u0085\",{\"k\xc2\x80\":1},{\"z\":0,\"y\xc2\x9f\":\"\xc2\xa0\"}]",
       "[\"a\\u009b\",\"\\u0085\",{\"k\\u0080\":1},{\"y\\u009f\":\"\xc2\xa0\",\"z\":0}]"},
      {"refused in an unordered object", R"({"b":1,"a":[1,]})", "trailing comma at line 1 column 15"},
      {"refused key", R"({"a":1,2:3})", "key must be a string at line 1 column 8"},
      {"unterminated", R"({"a":[1)", "EOF while parsing a list at line 1 column 7"},
      {"bad unicode", "[\"\xff\"]", "invalid unicode code point at line 1 column 4"},
      {"too deep", deep, "recursion limit exceeded at line 1 column 128"},
      {"number out of range", "[1e999]", "number out of range at line 1 column 6"},
  };
  for (const Case& c : cases) {
    JsonRecordReader tree_reader(c.text);
    Json tree;
    const Status tree_read = tree_reader.read_value(tree);
    JsonRecordReader text_reader(c.text);
    // Text already in the output must survive, as the read appends. The prefix has six characters,
    // which is why the later comparison starts at offset 6.
    std::string text = "prefix";
    const Status text_read = text_reader.read_compact_value(text);
    // This must stop the test on a mismatch, because the branches below take both reads to have
    // ended alike and ask both for an error in the refused case.
    ASSERT_EQ(tree_read.ok(), text_read.ok()) << c.name;
    if (tree_read) {
      EXPECT_EQ(text, "prefix" + to_json_compact(tree)) << c.name;
      // Agreement with the tree alone would also hold if both ways of reading shared a mistake, so
      // the literal text is compared as well.
      EXPECT_EQ(text.substr(6), c.want) << c.name;
    } else {
      EXPECT_EQ(text_read.error().to_string(), tree_read.error().to_string()) << c.name;
      EXPECT_EQ(text_read.error().to_string(), c.want) << c.name;
    }
  }
}

// Strings are scanned several bytes at a time: a byte that ends the plain
// run or spoils it is found wherever it stands in the run.
TEST(JsonRecordReader, StringBytesFoundAtEveryPosition) {
  struct Case {
    const char* name;
    std::string in;       // written into the string
    // Emptiness selects the refused branch, so a row whose string decodes to nothing cannot be
    // written in this table.
    std::string decoded;  // empty: refused
    const char* refusal;  // the start of the message
  } cases[] = {
      {"escaped quote", "\\\"", "\"", ""},
      {"escaped backslash", "\\\\", "\\", ""},
      {"two-byte letter", "\xc3\xa9", "\xc3\xa9", ""},
      {"DEL is plain", "\x7f", "\x7f", ""},
      {"byte that is no UTF-8", "\xff", "", "invalid unicode code point"},
      {"control byte", "\x01", "", "control character (\\u0000-\\u001F) found while parsing a string"},
  };
  for (const Case& c : cases) {
    // The plain bytes always total 19, so the tested bytes move from offset 0, with nothing before
    // them, to offset 19, with nothing after. That range crosses the borders of 8-byte and 16-byte
    // blocks.
    for (std::size_t at = 0; at < 20; ++at) {
      const std::string before(at, 'a');
      const std::string after(19 - at, 'b');
      const std::string text = "\"" + before + c.in + after + "\"";
      JsonRecordReader reader(text);
      std::string out;
      const Status read = reader.read_string(out);
      if (c.decoded.empty()) {
        ASSERT_FALSE(read.ok()) << c.name << " at " << at;
        // Only the start is compared because the column moves with `at`.
        EXPECT_TRUE(read.error().to_string().starts_with(c.refusal))
            << c.name << " at " << at << ": " << read.error().to_string();
      } else {
        ASSERT_TRUE(read.ok()) << c.name << " at " << at << ": " << read.error().to_string();
        EXPECT_EQ(out, before + c.decoded + after) << c.name << " at " << at;
      }
    }
  }
}

// A reader of plain text keeps the copies its views need itself: an escaped
// string or a member list laid out again reads as it does with a store.
TEST(JsonRecordReader, PlainTextReaderKeepsItsOwnCopies) {
  const std::string text = R"(["a\u0062c", { "k" : 1 }, "plain"])";
  JsonRecordReader reader(text);
  // The views are compared after the whole list is read, so a copy made for an early element must
  // stay in place while later ones are read.
  std::vector<std::string_view> views;
  const Status read = reader.read_list([&] {
    std::string_view view;
    // The number of views so far picks the read: elements 0 and 2 are strings, element 1 is an
    // object. The first holds an escape and the second holds spaces, so neither result stands in
    // the input as such and both need copies; "plain" reads the same as its input.
    const Status item = views.empty() || views.size() == 2 ? reader.read_text(view) : reader.read_compact_text(view);
    views.push_back(view);
    return item;
  });
  ASSERT_TRUE(read.ok()) << read.error().to_string();
  EXPECT_EQ(views, (std::vector<std::string_view>{"abc", R"({"k":1})", "plain"}));
}

TEST(JsonRecordReader, NestingStopsAt127Levels) {
  const std::string ok = std::string(127, '[') + std::string(127, ']');
  JsonRecordReader accepted(ok);
  Json v;
  EXPECT_TRUE(accepted.read_value(v));

  const std::string deep = std::string(128, '[') + std::string(128, ']');
  JsonRecordReader refused(deep);
  const Status read = refused.read_value(v);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "recursion limit exceeded at line 1 column 128");

  // A skipped member counts its levels too, below the record's own.
  EXPECT_EQ(read_pair(R"({"id":1,"x":)" + deep + "}"), "recursion limit exceeded at line 1 column 139");
}

TEST(ReadJsonDocument, OneValueWithWhiteSpaceAround) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;  // the value written compactly, or the error
  } cases[] = {
      {"value with JSON white space around", " \t\r\n[1, {\"b\": 2.5}] \n", R"([1,{"b":2.5}])"},
      {"scalar", "\"x\"", R"("x")"},
      {"two documents", "{} {}", "trailing characters at line 1 column 4"},
      {"text after the value", "[1]\nx", "trailing characters at line 2 column 1"},
      {"empty", "", "EOF while parsing a value at line 1 column 0"},
      {"white space only", "  \n ", "EOF while parsing a value at line 2 column 1"},
      {"cut short", "{\"a\":", "EOF while parsing a value at line 1 column 5"},
      {"not JSON", "a=1", "expected value at line 1 column 1"},
      {"form feed is no JSON white space", "\f1", "expected value at line 1 column 1"},
      {"past the nesting bound", std::string(128, '[') + std::string(128, ']'),
       "recursion limit exceeded at line 1 column 128"},
  };
  for (const Case& c : cases) {
    auto got = read_json_document(c.text);
    // Value and error are folded into one string, so a row that is accepted when it should be
    // refused shows the value that was read.
    EXPECT_EQ(got ? to_json_compact(*got) : got.error().to_string(), c.want) << c.name;
  }
}

}  // namespace
}  // namespace wick
