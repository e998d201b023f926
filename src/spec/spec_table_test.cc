/*
 * Pins the exact texts of the table check, the teams reader and the prefix functions, because
 * these texts are joined into longer messages. Most inputs are JSON text; the instance hint takes
 * TOML, since nested table headers are what it has to recognise. The longer case lists run through
 * one loop that streams the case name into the expectation, so a failure says which row broke.
 */
#include "spec/spec_table.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/toml_reader.h"

namespace wick {
namespace {

Json toml(const char* text) {
  auto value = read_spec_toml(text);
  // The text after << is evaluated only when the expectation fails, so error() is not called on a
  // good result. A failed read is recorded and yields a null Json instead of ending the test.
  EXPECT_TRUE(value.ok()) << value.error().to_string();
  return value.ok() ? *value : Json();
}

TEST(ExpectTableWithKeys, Cases) {
  EXPECT_EQ(expect_table_with_keys(Json("x"), {"a"}).error().to_string(), "expected a table");
  // `b` is written first but `a` is reported: keys are checked in sorted order, not in the order
  // of the text.
  EXPECT_EQ(expect_table_with_keys(Json::parse(R"({"b": 1, "a": 2, "k": 3})"), {"k"}).error().to_string(),
            "unknown field \"a\"");
  EXPECT_TRUE(expect_table_with_keys(Json::parse(R"({"k": 1})"), {"k", "j"}).ok());
  // With no keys allowed an empty table still passes, as it has no member to reject.
  EXPECT_TRUE(expect_table_with_keys(Json::object(), {}).ok());
}

TEST(ReadUsableBy, Cases) {
  const struct {
    const char* name;
    const char* spec;
    const char* result;  // the teams joined with ",", or the error
  } cases[] = {
      {"absent", R"({})", ""},
      {"no_teams", R"({"usableBy": {}})", ""},
      {"teams", R"({"usableBy": {"teams": ["a", "b"]}})", "a,b"},
      {"unknown_key_unprefixed", R"({"usableBy": {"team": []}})", "unknown field \"team\""},
      {"not_a_table", R"({"usableBy": ["a"]})", "expected a table"},
      {"teams_not_strings", R"({"usableBy": {"teams": ["a", 1]}})",
       "usableBy.teams: [1]: invalid type: integer `1`, expected a string"},
  };
  for (const auto& c : cases) {
    auto teams = read_usable_by(Json::parse(c.spec));
    std::string result;
    if (teams) {
      // The comma goes in only once there is text, so ["a", "b"] becomes `a,b` and an empty list
      // stays "".
      for (const auto& team : *teams) result += (result.empty() ? "" : ",") + team;
    } else {
      result = teams.error().to_string();
    }
    EXPECT_EQ(result, c.result) << c.name;
  }
}

TEST(PrefixFunctions, NestTheirTexts) {
  EXPECT_EQ(prefix_spec_error(prefix_uses_error("web: missing field `template`")),
            "spec: uses: web: missing field `template`");
  EXPECT_EQ(prefix_tags_from_labels_error("x"), "tagsFromLabels: x (a table of tag name = label key)");
  EXPECT_EQ(prefix_for_each_error("a.b", "m"), "instances.\"a.b\".forEach: m");
  EXPECT_EQ(prefix_metadata_error("m"), "metadata: m");
  EXPECT_EQ(prefix_selector_error("m"), "selector: m");
}

// Only the first member of an entry decides on the hint: in the last row `a` = 1 sorts before the
// table `z`, so the message stays plain. An empty inner table still gets a hint, because `inputs`
// and `cpu` are enough to join.
TEST(PrefixInstanceError, PlainAndHintForms) {
  // Each case is an `instances` table with one entry, and the inner message.
  const struct {
    const char* name;
    const char* toml;
    const char* inner;
    const char* message;
  } cases[] = {
      {"nested_two_parts", "[instances.inputs.cpu.options]\npercpu = true\n", "unknown field \"cpu\"",
       "instances.\"inputs\": unknown field \"cpu\"; instance keys are one quoted key: "
       "[spec.instances.\"inputs.cpu\"]"},
      {"nested_three_parts", "[instances.outputs.file.main.options]\nx = 1\n", "unknown field \"file\"",
       "instances.\"outputs\": unknown field \"file\"; instance keys are one quoted key: "
       "[spec.instances.\"outputs.file.main\"]"},
      {"empty_inner_table", "[instances.inputs.cpu]\n", "unknown field \"cpu\"",
       "instances.\"inputs\": unknown field \"cpu\"; instance keys are one quoted key: "
       "[spec.instances.\"inputs.cpu\"]"},
      {"key_with_a_dot", "[instances.\"inputs.cpu\".extra]\nx = 1\n", "unknown field \"extra\"",
       "instances.\"inputs.cpu\": unknown field \"extra\""},
      {"entry_not_a_table", "instances.inputs = 1\n", "expected a table", "instances.\"inputs\": expected a table"},
      {"empty_entry", "instances.inputs = {}\n", "m", "instances.\"inputs\": m"},
      {"first_member_not_a_table", "[instances.inputs]\na = 1\nz = {}\n", "unknown field \"a\"",
       "instances.\"inputs\": unknown field \"a\""},
  };
  for (const auto& c : cases) {
    // Held by value: toml() returns a temporary, and the iterator below must point into something
    // that outlives this statement.
    Json instances = toml(c.toml)["instances"];
    const auto entry = instances.begin();
    EXPECT_EQ(prefix_instance_error(entry.value(), entry.key(), c.inner), c.message) << c.name;
  }
}

}  // namespace
}  // namespace wick
