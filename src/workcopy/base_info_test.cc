/*
 * Checks the base record in both directions: texts that must read and the record they give, texts
 * that must be refused and how the message starts, and the exact bytes written. Both tables run
 * through parse_base_info row by row and print the row's name on failure. The last test also reads
 * a written text back.
 */
#include "workcopy/base_info.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(BaseInfoTest, Reads) {
  struct Case {
    std::string name;
    std::string text;
    BaseInfo want;
  };
  // The expected records list revision first, then change set. The row with unknown members hides
  // a `revision` of the wrong type inside `x`, which must not be taken for the outer one.
  const std::vector<Case> cases = {
      {"revision only", R"({"revision": 3})", {3, std::nullopt}},
      {"null change set is none", R"({"revision": 3, "change_set": null})", {3, std::nullopt}},
      {"members in any order",
       R"({"change_set": {"number": 4, "id": "cs"}, "revision": 9})",
       {9, ChangeSetRef{"cs", 4, std::nullopt}}},
      {"with state",
       R"({"revision": 1, "change_set": {"id": "a", "number": 2, "state": "open"}})",
       {1, ChangeSetRef{"a", 2, "open"}}},
      {"unknown members skipped",
       R"({"x": {"revision": "no"}, "revision": 5, "y": [1, {"z": null}]})",
       {5, std::nullopt}},
      {"negative revision", R"({"revision": -12})", {-12, std::nullopt}},
      {"largest revision", R"({"revision": 9223372036854775807})", {INT64_MAX, std::nullopt}},
      {"blank lines after the object", "{\"revision\": 2}\n\n\r\n\t ", {2, std::nullopt}},
      {"escaped key", R"({"revi\u0073ion": 6})", {6, std::nullopt}},
  };
  for (const auto& c : cases) {
    auto got = parse_base_info(c.text);
    // Ends the test at the first text that fails, because the next line dereferences the result.
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(BaseInfoTest, Refusals) {
  struct Case {
    std::string name;
    std::string text;
    std::string error;  // the start of the message
  };
  // 9223372036854775808 is one above the largest signed 64-bit integer. Errors inside the change
  // set carry no path, only the field. The columns count from one: in the broken member, column 25
  // is the `]` after the comma, and in the row without a colon, column 13 is the `3`.
  const std::vector<Case> cases = {
      {"trailing text", "{\"revision\": 2}x", "trailing characters"},
      {"second object", "{\"revision\": 2} {}", "trailing characters"},
      {"fraction", R"({"revision": 1.5})", "invalid type: floating point `1.5`, expected i64"},
      {"string revision", R"({"revision": "3"})", "invalid type: string \"3\", expected i64"},
      {"above i64", R"({"revision": 9223372036854775808})", "invalid value: integer `9223372036854775808`"},
      {"missing revision", R"({"change_set": {"id": "a", "number": 1}})", "missing field `revision`"},
      {"duplicate revision", R"({"revision": 1, "revision": 2})", "duplicate field `revision`"},
      {"duplicate change set", R"({"revision": 1, "change_set": null, "change_set": null})",
       "duplicate field `change_set`"},
      {"duplicate inside the change set", R"({"revision": 1, "change_set": {"id": "a", "id": "b", "number": 1}})",
       "duplicate field `id`"},
      {"change set without number", R"({"revision": 1, "change_set": {"id": "a"}})", "missing field `number`"},
      {"not an object", "[3]", "invalid type: sequence, expected struct BaseInfo"},
      {"a number", "3", "invalid type: integer `3`, expected struct BaseInfo"},
      {"empty", "", "EOF while parsing"},
      {"unclosed", R"({"revision": 3)", "EOF while parsing"},
      {"broken unknown member", R"({"revision": 3, "x": [1,]})", "parse error at line 1, column 25"},
      {"missing colon", R"({"revision" 3})", "parse error at line 1, column 13"},
  };
  for (const auto& c : cases) {
    auto got = parse_base_info(c.text);
    ASSERT_FALSE(got.ok()) << c.name;
    // Only the start is compared, so the rest of the library's wording is not pinned down.
    EXPECT_EQ(got.error().to_string().substr(0, c.error.size()), c.error) << c.name << ": " << got.error().to_string();
  }
}

TEST(BaseInfoTest, WrittenInFixedOrder) {
  EXPECT_EQ(base_info_text({42, std::nullopt}), "{\n  \"revision\": 42\n}\n");
  // The quote in the id must come out escaped as `\"`.
  EXPECT_EQ(base_info_text({-3, ChangeSetRef{"c\"s", 7, "open"}}),
            "{\n  \"revision\": -3,\n  \"change_set\": {\n    \"id\": \"c\\\"s\",\n    \"number\": 7,\n"
            "    \"state\": \"open\"\n  }\n}\n");
  EXPECT_EQ(base_info_text({1, ChangeSetRef{"é", 2, std::nullopt}}),
            "{\n  \"revision\": 1,\n  \"change_set\": {\n    \"id\": \"é\",\n    \"number\": 2\n  }\n}\n");
  const BaseInfo info{5, ChangeSetRef{"x", 1, "merged"}};
  // Reading what was written must give an equal record, state included.
  auto back = parse_base_info(base_info_text(info));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, info);
}

}  // namespace
}  // namespace wick
