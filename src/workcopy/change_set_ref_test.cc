/*
 * Checks the JSON form of a change-set reference, written and read, and the reading of a lone
 * 64-bit integer. The reading tests are tables: each row gives a text and either the value wanted
 * or the start of the error message, and a loop runs the rows through the public functions. The
 * texts are part of what is fixed here, so a changed wording in the reader's errors fails these
 * tests.
 */
#include "workcopy/change_set_ref.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// Pins the exact text, member order included. The first reference has a state and a negative
// number, the second has no state, and its text must not mention one; that second text is then
// read back and compared whole.
TEST(ChangeSetRefTest, WrittenAndReadBack) {
  const ChangeSetRef with_state{"cs-1", -4, "open"};
  EXPECT_EQ(to_json_compact(write_change_set_ref(with_state)), R"({"id":"cs-1","number":-4,"state":"open"})");
  const ChangeSetRef without{"cs-2", 12, std::nullopt};
  const std::string text = to_json_compact(write_change_set_ref(without));
  EXPECT_EQ(text, R"({"id":"cs-2","number":12})");
  auto back = read_change_set_ref(text);
  ASSERT_TRUE(back.ok()) << back.error().to_string();
  EXPECT_EQ(*back, without);
  // The same reference nested under `change_set`, with the indentation the pretty form gives it.
  EXPECT_EQ(to_json_pretty(Json{{"change_set", write_change_set_ref(without)}}),
            "{\n  \"change_set\": {\n    \"id\": \"cs-2\",\n    \"number\": 12\n  }\n}");
}

// Rows that must succeed. They cover both forms, object and array, the two ends of the 64-bit
// range, and texts that go on after the value. The row with unknown members hides an "id" and a
// "number" inside a skipped value, which must not be mistaken for the reference's own.
TEST(ChangeSetRefTest, Reads) {
  struct Case {
    std::string name;
    std::string text;
    std::optional<ChangeSetRef> want;
  };
  const std::vector<Case> cases = {
      {"null", " \n\tnull", std::nullopt},
      {"null with text after it", "null, \"base\": 3}", std::nullopt},
      {"object in any order", R"({"state":"merged","number":7,"id":"a"})", ChangeSetRef{"a", 7, "merged"}},
      {"null state", R"({"id":"a","number":7,"state":null})", ChangeSetRef{"a", 7, std::nullopt}},
      {"unknown members skipped", R"({"x":{"id":[1,{"number":"no"}]},"id":"a","y":[],"number":1,"z":null})",
       ChangeSetRef{"a", 1, std::nullopt}},
      {"largest number", R"({"id":"a","number":9223372036854775807})", ChangeSetRef{"a", INT64_MAX, std::nullopt}},
      {"smallest number", R"({"id":"a","number":-9223372036854775808})", ChangeSetRef{"a", INT64_MIN, std::nullopt}},
      {"positional", R"(["a",3])", ChangeSetRef{"a", 3, std::nullopt}},
      {"positional with state", R"(["a",3,"open"])", ChangeSetRef{"a", 3, "open"}},
      {"positional null state", R"(["a",3,null])", ChangeSetRef{"a", 3, std::nullopt}},
      {"an empty id is a record without one", R"({"id":"","number":9})", ChangeSetRef{"", 9, std::nullopt}},
      {"an id with dots in it", R"({"id":"...","number":1})", ChangeSetRef{"...", 1, std::nullopt}},
  };
  for (const auto& c : cases) {
    auto got = read_change_set_ref(c.text);
    // An assertion that ends the test, since the next line dereferences the result, which holds a
    // value only on success.
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
    // Compares optionals, so a null text that gave an empty reference instead of nullopt would
    // fail here.
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

// Rows that must fail, each for one reason. Among them are the smallest number too large for i64,
// 9223372036854775808, a float with a whole value, ids that are path steps in both forms, and
// arrays one element too short and one too long.
TEST(ChangeSetRefTest, Failures) {
  struct Case {
    std::string name;
    std::string text;
    // Parser messages go on with a position and details, so those rows give just "parse error".
    std::string error;  // the start of the message
  };
  const std::vector<Case> cases = {
      {"only number", R"({"number":1})", "missing field `id`"},
      {"only id", R"({"id":"a"})", "missing field `number`"},
      {"number above i64", R"({"id":"a","number":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
      {"number with a fraction", R"({"id":"a","number":12.0})", "invalid type: floating point `12.0`, expected i64"},
      {"id as number", R"({"id":5,"number":1})", "invalid type: integer `5`, expected a string"},
      {"null id", R"({"id":null,"number":1})", "invalid type: null, expected a string"},
      {"state as number", R"({"id":"a","number":1,"state":2})", "invalid type: integer `2`, expected a string"},
      {"state as object", R"({"id":"a","number":1,"state":{}})", "invalid type: map, expected a string"},
      {"repeated id", R"({"id":"a","number":1,"id":"a"})", "duplicate field `id`"},
      // The next request would go to the change-sets collection or above it.
      {"an id that is a path step", R"({"id":"..","number":1})",
       "invalid value: string \"..\", expected a change-set id that names an object"},
      {"an id that is the collection itself", R"({"id":".","number":1})",
       "invalid value: string \".\", expected a change-set id that names an object"},
      {"positional id that is a path step", R"(["..",1])",
       "invalid value: string \"..\", expected a change-set id that names an object"},
      {"repeated null state", R"({"state":null,"id":"a","number":1,"state":"x"})", "duplicate field `state`"},
      {"one element", R"(["a"])", "invalid length 1, expected struct ChangeSetRef with 3 elements"},
      {"four elements", R"(["a",1,null,"x"])", "invalid length 4, expected fewer elements in array"},
      {"a string", R"("a")", "invalid type: string \"a\", expected struct ChangeSetRef"},
      {"a number", "3", "invalid type: integer `3`, expected struct ChangeSetRef"},
      {"bad literal", "nul", "parse error"},
      {"other letters after n", "nope", "parse error"},
      {"empty text", "  ", "parse error"},
  };
  for (const auto& c : cases) {
    auto got = read_change_set_ref(c.text);
    // A text that was read by mistake has no error to look at; the row is reported and the loop
    // goes on to the others.
    if (got.ok()) {
      ADD_FAILURE() << c.name << ": read";
      continue;
    }
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the wanted text.
    EXPECT_EQ(got.error().to_string().rfind(c.error, 0), 0u) << c.name << ": " << got.error().to_string();
  }
  // The table accepts any parse error for these texts; here the parser's own reason must also
  // survive the removal of its tag.
  auto bad_literal = read_change_set_ref("nope");
  EXPECT_NE(bad_literal.error().to_string().find("invalid literal"), std::string::npos)
      << bad_literal.error().to_string();
  auto end = read_change_set_ref(" ");
  EXPECT_NE(end.error().to_string().find("unexpected end of input"), std::string::npos) << end.error().to_string();
}

// Reads a bare integer with the same tolerance for leading space and following text: " 42," gives
// 42. 1e3 is refused although its value is whole, because the parser takes an exponent for a float
// and the message shows it as 1000.0.
TEST(BaseInfoNumberTest, Reads) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> want;
    std::string error;
  };
  const std::vector<Case> cases = {
      {" 42,", 42, ""},
      {"-7", -7, ""},
      {"9223372036854775807", INT64_MAX, ""},
      {"9223372036854775808", std::nullopt, "invalid value: integer `9223372036854775808`, expected i64"},
      {"1.5", std::nullopt, "invalid type: floating point `1.5`, expected i64"},
      {"1e3", std::nullopt, "invalid type: floating point `1000.0`, expected i64"},
      {"\"3\"", std::nullopt, "invalid type: string \"3\", expected i64"},
      {"x", std::nullopt, "parse error"},
      {"", std::nullopt, "parse error"},
  };
  for (const auto& c : cases) {
    auto got = read_base_info_number(c.text);
    // A row without a wanted value expects a failure, and only then is its `error` text used.
    if (c.want) {
      ASSERT_TRUE(got.ok()) << c.text << ": " << got.error().to_string();
      EXPECT_EQ(*got, *c.want);
    } else {
      ASSERT_FALSE(got.ok()) << c.text;
      EXPECT_EQ(got.error().to_string().rfind(c.error, 0), 0u) << c.text << ": " << got.error().to_string();
    }
  }
}

}  // namespace
}  // namespace wick
