#include "commands/explain/explain_entry.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

// Stands in for the working copy's step reader: the step's "file", or "?".
std::string stand_in_step(const Json& step) {
  const Json& file = member_or_null(step, "file");
  return file.is_string() ? file.get<std::string>() : "?";
}

TEST(ReadExplainEntries, ReadsPathValueAndSteps) {
  const Json reply = Json::parse(R"({"entries": [
    {"path": "agent.interval", "value": "10s", "winner": {"file": "a.toml"},
     "overridden": [{"file": "b.toml"}, 3]},
    {"path": 7, "value": null, "overridden": []},
    {"winner": null, "overridden": [{"file": "c.toml"}, {"file": "d.toml"}]},
    "not an object"
  ]})");
  const auto entries = read_explain_entries(reply, stand_in_step);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[0].path, "agent.interval");
  ASSERT_TRUE(entries[0].value);
  EXPECT_EQ(to_json_compact(*entries[0].value), R"("10s")");
  // The bare 3 among the overridden steps still produces a step, read as "?".
  EXPECT_EQ(entries[0].steps, (std::vector<std::string>{"a.toml", "b.toml", "?"}));

  EXPECT_EQ(entries[1].path, "");
  EXPECT_FALSE(entries[1].value);
  EXPECT_TRUE(entries[1].steps.empty());

  // The null winner adds nothing, so the first overridden step leads the list.
  EXPECT_EQ(entries[2].steps, (std::vector<std::string>{"c.toml", "d.toml"}));

  // An element that is not an object still yields an entry, with nothing set, which keeps the
  // count at four.
  EXPECT_EQ(entries[3].path, "");
  EXPECT_TRUE(entries[3].steps.empty());
}

TEST(ReadExplainEntries, ReplyWithoutAnEntriesArrayHasNone) {
  for (const char* text : {"null", "{}", R"({"entries": {}})", "[]"}) {
    EXPECT_TRUE(read_explain_entries(Json::parse(text), stand_in_step).empty()) << text;
  }
}

// A plain truth test on the member would lose this value; only null and absent may read as none.
TEST(ReadExplainEntries, FalseValueIsKept) {
  const auto entry = read_explain_entry(Json::parse(R"({"value": false})"), stand_in_step);
  ASSERT_TRUE(entry.value);
  EXPECT_EQ(*entry.value, false);
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

TEST(ReadExplainStep, FieldsOfTheRightTypeOnly) {
  const ExplainStep full = read_explain_step(Json::parse(R"({
    "directive": "append", "file": "a.toml", "template_file": "t.toml", "use": "u",
    "target_sets": ["x", 1, "y"], "precedence": -3, "value": {"k": 1},
    "object": "o", "template": "t"})"));
  EXPECT_EQ(full.directive, "append");
  EXPECT_EQ(full.file, "a.toml");
  EXPECT_EQ(full.template_file, "t.toml");
  EXPECT_EQ(full.use, "u");
  EXPECT_EQ(full.target_sets, (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(full.precedence, -3);
  EXPECT_EQ(full.value, Json::parse(R"({"k": 1})"));
  EXPECT_EQ(full.object, Json("o"));
  EXPECT_EQ(full.template_, Json("t"));

  // An empty expected step means that every field stays unset. The empty directive is the
  // exception, kept as an empty string. A precedence of 2.5 is not rounded, and
  // 9223372036854775808 is one above the largest int64, so it reads as unset instead of wrapping.
  const struct {
    const char* step;
    ExplainStep expected;
  } cases[] = {
      {R"({"directive": "set"})", {}},
      {R"({"directive": "absent"})", {}},
      {R"({"directive": ""})", ExplainStep{std::string(), "", {}, {}, {}, {}, {}, {}, {}}},
      {R"({"directive": 1, "file": 2, "use": null, "target_sets": "x", "value": null})", {}},
      {R"({"precedence": 2.5})", {}},
      {R"({"precedence": 9223372036854775808})", {}},
      {R"("not an object")", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(read_explain_step(Json::parse(c.step)), c.expected) << c.step;
}

}  // namespace
}  // namespace wick
