/*
 * Checks the metadata reader by its exact error messages and the writer by the JSON it gives. The
 * first test runs a table of small documents through outcome(), which folds success and failure
 * into one text. The second compares whole Metadata values and then what they are written as.
 */
#include "spec/metadata.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// Reduces a read to "ok" or its message, so a case can state either in one column.
std::string outcome(const char* json) {
  auto result = dispatch_metadata_value(Json::parse(json));
  return result ? "ok" : result.error().to_string();
}

// Some cases hold two faults to fix which one is reported: {} lacks both names and gets `name`,
// and ["n", 2, null, {}, 1] has a bad owner and a fifth element, where the owner wins. Null is
// accepted for the description but refused for labels, in the object and the array form alike.
TEST(Metadata, ReadWithoutKeyPath) {
  struct Case {
    const char* name;
    const char* json;
    std::string outcome;
  } cases[] = {
      {"object", R"({"name": "n", "owner": "o"})", "ok"},
      {"both missing names name first", "{}", "missing field `name`"},
      {"owner missing", R"({"name": "n"})", "missing field `owner`"},
      {"unknown key", R"({"kind": "x", "name": "n", "owner": "o"})",
       "unknown field `kind`, expected one of `name`, `owner`, `description`, `labels`"},
      {"labels as text", R"({"labels": "a=b", "name": "n", "owner": "o"})",
       "invalid type: string \"a=b\", expected a map"},
      {"labels null", R"({"labels": null, "name": "n", "owner": "o"})", "invalid type: null, expected a map"},
      {"label value a number", R"({"labels": {"app": 1}, "name": "n", "owner": "o"})",
       "invalid type: integer `1`, expected a string"},
      {"description null is absent", R"({"description": null, "name": "n", "owner": "o"})", "ok"},
      {"description a number", R"({"description": 2, "name": "n", "owner": "o"})",
       "invalid type: integer `2`, expected a string"},
      {"name a number", R"({"name": 1, "owner": "o"})", "invalid type: integer `1`, expected a string"},
      {"neither object nor array", "true", "invalid type: boolean `true`, expected struct Metadata"},
      {"array of two texts", R"(["n", "o"])", "ok"},
      {"array of one text", R"(["n"])", "invalid length 1, expected struct Metadata with 4 elements"},
      {"empty array", "[]", "invalid length 0, expected struct Metadata with 4 elements"},
      {"array of five elements", R"(["n", "o", null, {}, 1])", "invalid length 5, expected fewer elements in array"},
      {"bad element before the leftover", R"(["n", 2, null, {}, 1])", "invalid type: integer `2`, expected a string"},
      {"array labels null", R"(["n", "o", null, null])", "invalid type: null, expected a map"},
  };
  for (const auto& c : cases) EXPECT_EQ(outcome(c.json), c.outcome) << c.name;
}

TEST(Metadata, ValuesAndWriting) {
  auto read = dispatch_metadata_value(Json::parse(R"({"description": "d", "labels": {"b": "1", "a": "2"}, "name": "n",
                      "owner": "o"})"));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (Metadata{"n", "o", "d", {{"a", "2"}, {"b", "1"}}}));
  EXPECT_EQ(serialize_metadata(*read), Json::parse(R"({"description": "d",
      "labels": {"a": "2", "b": "1"}, "name": "n", "owner": "o"})"));

  // Two elements are enough: the description stays unset and the labels empty, and the writer then
  // leaves both out.
  auto short_form = dispatch_metadata_value(Json::parse(R"(["n", "o"])"));
  ASSERT_TRUE(short_form);
  EXPECT_EQ(*short_form, (Metadata{"n", "o", std::nullopt, {}}));
  EXPECT_EQ(serialize_metadata(*short_form), Json::parse(R"({"name": "n", "owner": "o"})"));
  // Empty texts are written, the description included, because only an unset description is
  // dropped.
  EXPECT_EQ(serialize_metadata(Metadata{"", "", "", {}}),
            Json::parse(R"({"description": "", "name": "", "owner": ""})"));
}

}  // namespace
}  // namespace wick
