/*
 * Checks the helpers around the JSON value: parsing and its limits, reading by key or pointer,
 * ordering members and picking strings out of an array. Many results are compared as compact text,
 * so those cases rest on the writer as well. A refusal is an empty optional from parse_json and a
 * null pointer from json_pointer; the tables mark both with nullopt.
 */
#include "core/json.h"

#include <string>

#include <gtest/gtest.h>

#include "core/json_text.h"
#include "core/testing/nested_json.h"

namespace wick {
namespace {

TEST(CanonicalJson, OrdersObjectsAtEveryDepthAndKeepsArrays) {
  Json value = Json::parse(R"({"z":[{"b":1,"a":{"y":2,"x":1.50}},3,1],"a":null})");
  EXPECT_EQ(to_json_compact(canonical_json(value)), R"({"a":null,"z":[{"a":{"x":1.5,"y":2},"b":1},3,1]})");
}

// A member that holds null, an absent member and a value that is no object all read as null, so a
// caller cannot tell them apart by the result.
TEST(MemberOrNull, NeverThrows) {
  Json object = {{"a", 1}, {"n", nullptr}};
  EXPECT_EQ(member_or_null(object, "a"), 1);
  EXPECT_TRUE(member_or_null(object, "n").is_null());
  EXPECT_TRUE(member_or_null(object, "missing").is_null());
  EXPECT_TRUE(member_or_null(Json::array({1}), "a").is_null());
  EXPECT_TRUE(member_or_null(Json("text"), "a").is_null());
}

// Looks at direct elements only: "c" and "d" sit one level deeper and are dropped, while the empty
// string is kept. A value that is no array gives an empty list, even when it is itself a string.
TEST(StringItems, KeepsOnlyStrings) {
  EXPECT_EQ(string_items(Json::parse(R"(["a", 1, null, {"b": "c"}, ["d"], "", "e"])")),
            (std::vector<std::string>{"a", "", "e"}));
  EXPECT_TRUE(string_items(Json::parse(R"("a")")).empty());
  EXPECT_TRUE(string_items(Json()).empty());
}

TEST(JsonPointer, ReadsWithStrictArrayIndexes) {
  // Each odd key serves a rule: "x/y" and "m~n" are reached through ~1 and ~0, "" through the
  // pointer "/", and "01" shows that a leading zero is refused for array indexes but not for
  // member names.
  const Json doc = Json::parse(R"({"a":[{"b":1},{"b":2}],"x/y":3,"m~n":4,"":5,"01":6})");
  struct Case {
    const char* name;
    const char* pointer;
    std::optional<std::string> found;  // compact text, nullopt for nothing
  };
  const Case cases[] = {
      {"empty pointer is the whole value", "", to_json_compact(doc)},
      {"nested member and index", "/a/1/b", "2"},
      {"index zero", "/a/0", R"({"b":1})"},
      {"leading zero refused", "/a/01", std::nullopt},
      {"plus sign refused", "/a/+1", std::nullopt},
      {"minus sign refused", "/a/-1", std::nullopt},
      {"index past the end", "/a/2", std::nullopt},
      {"huge index", "/a/99999999999999999999999", std::nullopt},
      {"escaped slash", "/x~1y", "3"},
      {"escaped tilde", "/m~0n", "4"},
      {"empty token names the empty key", "/", "5"},
      {"object keys are not indexes", "/01", "6"},
      {"no leading slash", "a", std::nullopt},
      {"into a scalar", "/x~1y/0", std::nullopt},
      {"missing member", "/b", std::nullopt},
  };
  for (const auto& c : cases) {
    const Json* got = json_pointer(doc, c.pointer);
    if (!c.found) {
      EXPECT_EQ(got, nullptr) << c.name;
    } else {
      // Leaves the test on a null pointer, before the dereference below; the remaining rows are
      // then not run.
      ASSERT_NE(got, nullptr) << c.name;
      EXPECT_EQ(to_json_compact(*got), *c.found) << c.name;
    }
  }
}

TEST(ParseJson, AcceptsAndRefuses) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<std::string> compact;
  };
  // 18446744073709551615 is the largest u64, so one more no longer fits an integer and is read as
  // a float. The row of a million open brackets must come back as a refusal, not use up the stack.
  // The byte order mark is split from its "1" because a hex escape would take that digit as its
  // own.
  const Case cases[] = {
      {"object", R"( {"b":1,"a":[true,null]} )", R"({"a":[true,null],"b":1})"},
      {"trailing white space", "1 \n\t\r", "1"},
      {"scalar string", R"("x")", R"("x")"},
      {"repeated member keeps the last", R"({"a":1,"a":2})", R"({"a":2})"},
      {"u64 kept exact", "18446744073709551615", "18446744073709551615"},
      {"i64 kept exact", "-9223372036854775808", "-9223372036854775808"},
      {"integer past u64 becomes a float", "18446744073709551616", "1.8446744073709552e19"},
      {"minus zero is a float", "-0", "-0.0"},
      {"float", "1.50", "1.5"},
      {"float out of range", "1e400", std::nullopt},
      {"empty", "", std::nullopt},
      {"only white space", "  ", std::nullopt},
      {"two values", "1 2", std::nullopt},
      {"trailing comma", "[1,]", std::nullopt},
      {"comment", "/* c */ 1", std::nullopt},
      {"byte order mark",
       "\xEF\xBB\xBF"
       "1",
       std::nullopt},
      {"invalid UTF-8", "\"\xff\"", std::nullopt},
      {"lone surrogate escape", R"("\ud800")", std::nullopt},
      {"127 nested containers", nested_arrays(127), nested_arrays(127)},
      {"128 nested containers", nested_arrays(128), std::nullopt},
      {"far too deep", std::string(1000000, '['), std::nullopt},
  };
  for (const auto& c : cases) {
    auto got = parse_json(c.text);
    if (!c.compact) {
      EXPECT_FALSE(got.has_value()) << c.name;
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(to_json_compact(*got), *c.compact) << c.name;
    }
  }
}

TEST(ParseJson, DepthCountsObjectsToo) {
  std::string text;
  // Opens 127 containers, objects at even i and arrays at odd i. The closing loop runs from 126
  // down with the same parity test, so the brackets match from the inside out; the array added
  // around the text makes 128, one too many.
  for (int i = 0; i < 127; ++i) text += i % 2 ? "[" : "{\"k\":";
  text += "0";
  for (int i = 126; i >= 0; --i) text += i % 2 ? "]" : "}";
  EXPECT_TRUE(parse_json(text).has_value());
  EXPECT_FALSE(parse_json("[" + text + "]").has_value());
}

}  // namespace
}  // namespace wick
