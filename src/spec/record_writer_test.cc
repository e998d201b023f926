/*
 * Checks the JSON that the generic writer makes of the sample records and of bare lists and maps.
 * Values go through write_spec_value, which follows a record's table or the value's own kind, and
 * are compared with parsed literals. Number kinds and member order get checks of their own beside
 * the comparison.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/record_table.h"
#include "spec/testing/read_check.h"
#include "spec/testing/sample_records.h"

namespace wick {
namespace {

using testing::Loose;
using testing::Plan;
using testing::Step;

// The empty steps list still appears while the other empty collections vanish, so its table entry
// overrides the default rule for lists.
TEST(RecordWriter, LeavesOutUnsetAndEmptyValuesByDefault) {
  Plan plan;
  EXPECT_EQ(write_spec_value(plan), Json::parse(R"({
      "any": null, "count": 7, "on": true, "port": 80, "steps": [], "tone": "low"})"));
}

TEST(RecordWriter, WritesEveryKind) {
  Plan plan;
  // The span's third member is unset, so the expected span holds only from and to.
  plan.steps = {Step{"a", "5m", {{"mon", "fri", std::nullopt}}, true}};
  // A set 0 must still be written: the default rule for optional values asks has_value(), not what
  // the number is.
  plan.limit = 0;
  plan.ratio = 1.0;
  plan.tone = testing::Tone::kHigh;
  plan.tones = {testing::Tone::kLow};
  plan.tags = {{"b", "1"}, {"B", "2"}, {"a", "3"}};
  // Leave-out rules belong to record fields, so a null inside a map keeps its key.
  plan.with = {{"n", Json()}};
  plan.maybe = Json::parse(R"({"x": [1]})");
  plan.extra = Step{"e", std::nullopt, {}, false};
  plan.mood = testing::Tone::kLow;
  Json written = write_spec_value(plan);
  EXPECT_EQ(written, Json::parse(R"({
      "any": null, "count": 7, "extra": {"name": "e"}, "limit": 0, "maybe": {"x": [1]},
      "mood": "low", "on": true, "port": 80, "ratio": 1.0,
      "steps": [{"gate": true, "name": "a", "spans": [{"from": "mon", "to": "fri"}],
                 "wait": "5m"}],
      "tags": {"B": "2", "a": "3", "b": "1"}, "tone": "high", "tones": ["low"],
      "with": {"n": null}})"));
  // Json equality compares numbers across kinds, so 1 would equal 1.0; the stored kind has to be
  // checked separately.
  EXPECT_TRUE(written["ratio"].is_number_float());
  EXPECT_TRUE(written["limit"].is_number_unsigned());
  // Keys sort by byte, which puts upper case first: B, a, b, whatever order they were inserted in.
  EXPECT_EQ(written["tags"].begin().key(), "B");
}

TEST(RecordWriter, RulesOfTheTable) {
  EXPECT_EQ(write_spec_value(Step{"s", std::nullopt, {}, false}), Json::parse(R"({"name": "s"})"))
      << "a flag left out when false";
  EXPECT_EQ(write_spec_value(Step{"", std::string(), {}, false}), Json::parse(R"({"name": "", "wait": ""})"))
      << "set and empty is not unset";
  // A leave-out rule can depend on the value: count is dropped at 5 and written at 6.
  EXPECT_EQ(write_spec_value(Loose{std::nullopt, 5}), Json::object());
  EXPECT_EQ(write_spec_value(Loose{std::nullopt, 6}), Json::parse(R"({"count": 6})"));
}

// The optional is set, so the field is not left out; SpecValue<double>::write turns the NaN into
// null.
TEST(RecordWriter, NonFiniteFloatIsNull) {
  Plan plan;
  plan.ratio = std::nan("");
  EXPECT_TRUE(write_spec_value(plan)["ratio"].is_null());
}

TEST(RecordWriter, RoundTripGivesTheSameRecord) {
  // The input mixes accepted forms: one step is an array filled by field order and the next an
  // object, and tone is a single-key map. Writing settles on one form for each.
  Json written = testing::expect_round_trip<Plan>(R"({
      "steps": [["a", "1m", [["x", "y", "UTC"]], true], {"name": "b"}],
      "limit": 3, "port": 8080, "ratio": 2, "tone": {"high": null}, "tones": ["high"],
      "tags": {"k": "v"}, "with": {"p": [1, {"q": -2}]}, "maybe": 1.5, "on": false,
      "extra": {"name": "e", "gate": true}, "mood": "high", "any": [null]})");
  EXPECT_TRUE(written["ratio"].is_number_float()) << "an integer read as a number stays a float";
  EXPECT_TRUE(written["with"]["p"][1]["q"].is_number_integer());
}

TEST(CollectionWriters, WriteWhole) {
  // Order and duplicates survive in a list.
  EXPECT_EQ(write_spec_value(std::vector<std::string>{"b", "a", "b"}), Json::parse(R"(["b", "a", "b"])"));
  EXPECT_EQ(write_spec_value(std::vector<std::string>{}), Json::array());
  EXPECT_EQ(write_spec_value(std::map<std::string, std::string>{{"k", ""}}), Json::parse(R"({"k": ""})"));
  EXPECT_EQ(write_spec_value(std::map<std::string, std::string>{}), Json::object());
}

}  // namespace
}  // namespace wick
