/*
 * Reads JSON texts into small sample records and checks both sides of the result. Tables of label,
 * input and outcome compare the full error text, path included, or "ok"; where the values matter,
 * `read_ok` returns the record and its fields are checked. The tests go from object form, null and
 * enumerations to member order, array form and defaults, and end with the entry points themselves.
 */
#include "spec/record_reader.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"
#include "spec/testing/sample_records.h"

namespace wick {
namespace {

using testing::Late;
using testing::Loose;
using testing::One;
using testing::Plan;
using testing::read_ok;
using testing::read_outcome;
using testing::Step;

using testing::expect_read_outcomes;

// The keys in the order the message lists them, shared by the rows that expect Plan's unknown-key
// text. A field added to Plan must be added here at the same place.
const char* kPlanKeys =
    "one of `steps`, `limit`, `port`, `count`, `ratio`, `tone`, `tones`, `tags`, `with`, "
    "`any`, `maybe`, `on`, `extra`, `mood`";

// The path shows who is at fault: an unknown key or bad value is named itself, as in
// "steps[0].ga_te", while a missing key is reported at the record that lacks it, as in "steps[1]".
// An empty map key still adds its dot, which gives "tags.".
TEST(RecordReader, ObjectFormFailuresAndTheirPaths) {
  expect_read_outcomes<Plan>({
      {"required key given", R"({"steps": []})", "ok"},
      {"required key missing at the root", "{}", "missing field `steps`"},
      {"wrong shape at the root", R"("x")", "invalid type: string \"x\", expected struct Plan"},
      {"number for a record", "2.0", "invalid type: floating point `2.0`, expected struct Plan"},
      {"unknown key", R"({"foo": 1, "steps": []})", std::string("foo: unknown field `foo`, expected ") + kPlanKeys},
      {"unknown key beats a missing key", R"({"foo": 1})",
       std::string("foo: unknown field `foo`, expected ") + kPlanKeys},
      {"snake case is unknown", R"({"steps": [{"name": "a", "ga_te": true}]})",
       "steps[0].ga_te: unknown field `ga_te`, expected one of `name`, `wait`, `spans`, `gate`"},
      {"missing key of a list element", R"({"steps": [{"name": "a"}, {}]})", "steps[1]: missing field `name`"},
      {"wrong kind deep down",
       R"({"steps": [{"name": "a", "spans": [{"from": "x", "to": "y"},
           {"from": "x", "to": "y"}, {"from": 5, "to": "y"}]}]})",
       "steps[0].spans[2].from: invalid type: integer `5`, expected a string"},
      {"list given a single value", R"({"steps": "a"})", "steps: invalid type: string \"a\", expected a sequence"},
      {"list given null", R"({"steps": null})", "steps: invalid type: null, expected a sequence"},
      {"map given an array", R"({"steps": [], "tags": []})", "tags: invalid type: sequence, expected a map"},
      {"map member of the wrong kind", R"({"steps": [], "tags": {"app": 1}})",
       "tags.app: invalid type: integer `1`, expected a string"},
      {"map of JSON given null", R"({"steps": [], "with": null})", "with: invalid type: null, expected a map"},
      {"empty map key", R"({"steps": [], "tags": {"": 5}})", "tags.: invalid type: integer `5`, expected a string"},
  });
}

// A default stands in for a key that is left out, not for one given as null: `count` may be
// omitted, but null is refused. Only optional fields read null as absent.
TEST(RecordReader, NullByKind) {
  expect_read_outcomes<Plan>({
      {"optional integer reads null as absent", R"({"steps": [], "limit": null})", "ok"},
      {"plain integer with a default refuses null", R"({"steps": [], "count": null})",
       "count: invalid type: null, expected u32"},
      {"plain flag with a default refuses null", R"({"steps": [], "on": null})",
       "on: invalid type: null, expected a boolean"},
      {"plain enumeration refuses null", R"({"steps": [], "tone": null})",
       "tone: invalid type: null, expected string or map"},
      {"optional enumeration reads null as absent", R"({"steps": [], "mood": null})", "ok"},
      {"optional record reads null as absent", R"({"steps": [], "extra": null})", "ok"},
      {"refusal inside an optional keeps the key path", R"({"steps": [], "limit": 1.5})",
       "limit: invalid type: floating point `1.5`, expected u32"},
      {"failure inside an optional record", R"({"steps": [], "extra": {"name": 5}})",
       "extra.name: invalid type: integer `5`, expected a string"},
  });
  // Null has two meanings for free JSON: the plain `any` stores it as a value, while the optional
  // `maybe` becomes absent. Map entries such as "a" keep it too.
  Plan plan = read_ok<Plan>(R"({"steps": [], "any": null, "maybe": null, "with": {"a": null}})");
  EXPECT_TRUE(plan.any.is_null());
  EXPECT_FALSE(plan.maybe.has_value());
  // The count comes first because `with["a"]` would insert a missing entry as a default Json,
  // which is null as well, and the next check would pass for the wrong reason.
  ASSERT_EQ(plan.with.count("a"), 1u);
  EXPECT_TRUE(plan.with["a"].is_null());
  Plan given = read_ok<Plan>(R"({"steps": [], "maybe": {"k": [1, 2.5]}})");
  EXPECT_EQ(given.maybe, Json::parse(R"({"k": [1, 2.5]})"));
}

// A variant is given as a string or as an object with one member. In the object form the content
// has its own position below the variant name, so a bad content is reported at "tone.high" but a
// wrong member count at "tone".
TEST(RecordReader, EnumerationsInsideRecords) {
  expect_read_outcomes<Plan>({
      {"unknown name in a list is at its index", R"({"steps": [], "tones": ["low", "Loud"]})",
       "tones[1]: unknown variant `Loud`, expected `low` or `high`"},
      {"content of a unit variant is below the variant name", R"({"steps": [], "tone": {"high": 1}})",
       "tone.high: invalid type: integer `1`, expected unit"},
      {"object form of two members", R"({"steps": [], "tone": {"a": null, "b": null}})",
       "tone: invalid value: map, expected map with a single key"},
  });
  // Null is the content a unit variant accepts, so {"high": null} reads the same as "high".
  Plan plan = read_ok<Plan>(R"({"steps": [], "tone": {"high": null}, "tones": ["high", "low"]})");
  EXPECT_EQ(plan.tone, testing::Tone::kHigh);
  EXPECT_EQ(plan.tones, (std::vector{testing::Tone::kHigh, testing::Tone::kLow}));
}

// Members are visited in sorted key order, not in the order of the text, and the first bad one
// ends the read. "Zone" comes before "alpha" because upper case letters have lower byte values.
TEST(RecordReader, FirstMemberInKeyOrderDecides) {
  expect_read_outcomes<One>({
      {"upper case sorts first", R"({"alpha": 1, "Zone": 1})", "Zone: unknown field `Zone`, expected `only`"},
      {"empty key", R"({"": 1})", ": unknown field ``, expected `only`"},
  });
  // In the first row "aaa" sorts before "count" and its unknown key wins; in the second "count"
  // sorts before "zzz" and its bad value wins. The last row also lacks `steps`, which is only
  // looked for once the members have been read.
  expect_read_outcomes<Plan>({
      {"unknown key sorting first wins", R"({"aaa": 1, "count": "x", "steps": []})",
       std::string("aaa: unknown field `aaa`, expected ") + kPlanKeys},
      {"bad value sorting first wins", R"({"zzz": 1, "count": "x", "steps": []})",
       "count: invalid type: string \"x\", expected u32"},
      {"missing key only after every member", R"({"count": "x"})", "count: invalid type: string \"x\", expected u32"},
  });
}

// In array form, elements belong to fields by position. ["x", ["y"]] ends before position 2, but
// that field has a default, so the first required one is at 3 and the message says length 3.
// Leftover elements are checked after the fields have been read, and the message then counts the
// whole array.
TEST(RecordReader, ArrayForm) {
  expect_read_outcomes<Late>({
      {"all fields", R"([null, [], 1, "d"])", "ok"},
      {"first required field after the end gives its position", R"(["x", ["y"]])",
       "invalid length 3, expected struct Late with 4 elements"},
      {"empty array", "[]", "invalid length 3, expected struct Late with 4 elements"},
      {"leftover elements count the whole array", R"([null, [], 1, "d", 5])",
       "invalid length 5, expected fewer elements in array"},
      {"element error beats the leftover message", R"([5, [], 1, "d", 5])",
       "[0]: invalid type: integer `5`, expected a string"},
      {"element error at its index", R"(["x", 5])", "[1]: invalid type: integer `5`, expected a sequence"},
      {"plain field refuses null", R"([null, [], null, "d"])", "[2]: invalid type: null, expected u32"},
  });
  expect_read_outcomes<One>({
      {"singular length text", "[]", "invalid length 0, expected struct One with 1 element"},
      {"leftover", R"(["a", "b"])", "invalid length 2, expected fewer elements in array"},
  });
  expect_read_outcomes<Loose>(
      {{"nothing required, empty array", "[]", "ok"}, {"nothing required, empty object", "{}", "ok"}});
  // Array form may be nested at any record. In the second row, `spans` is element 2 of the step
  // and its first span is ["x"], which lacks the required field at position 1: hence
  // "steps[0][2][0]" and "invalid length 1".
  expect_read_outcomes<Plan>({
      {"record inside a list in array form", R"({"steps": [[]]})",
       "steps[0]: invalid length 0, expected struct Step with 4 elements"},
      {"array-form record inside an array-form record", R"({"steps": [["a", null, [["x"]]]]})",
       "steps[0][2][0]: invalid length 1, expected struct Span with 3 elements"},
      {"null leaves an optional field absent and lets later ones follow", R"({"steps": [["a", null, [], true]]})",
       "ok"},
      {"null for a plain flag", R"({"steps": [["a", null, [], null]]})",
       "steps[0][3]: invalid type: null, expected a boolean"},
  });

  // Null fills the optional field's place without shifting the rest: 9 still goes to the third
  // field and "d" to the fourth.
  Late late = read_ok<Late>(R"([null, ["b"], 9, "d"])");
  EXPECT_EQ(late, (Late{std::nullopt, {"b"}, 9, "d"}));
  Step step = read_ok<Step>(R"(["a", null, [], true])");
  EXPECT_EQ(step, (Step{"a", std::nullopt, {}, true}));
}

// A field whose key is absent keeps the value its member initialiser gave it, so changing an
// initialiser changes what specs without that key mean.
TEST(RecordReader, DefaultsComeFromMemberInitialisers) {
  Plan plan = read_ok<Plan>(R"({"steps": [{"name": "s"}]})");
  EXPECT_EQ(plan.port, 80);
  EXPECT_EQ(plan.count, 7u);
  EXPECT_TRUE(plan.on);
  EXPECT_EQ(plan.tone, testing::Tone::kLow);
  EXPECT_FALSE(plan.limit.has_value());
  EXPECT_TRUE(plan.tags.empty());
  ASSERT_EQ(plan.steps.size(), 1u);
  EXPECT_FALSE(plan.steps[0].gate);
  EXPECT_EQ(read_ok<Loose>("[]"), read_ok<Loose>("{}"));
  // Equality alone would also hold if both forms gave zeros; the 5 shows that the initialisers
  // were applied.
  EXPECT_EQ(read_ok<Loose>("[]").count, 5u);
  // An optional record given as an empty object is set.
  EXPECT_TRUE(read_ok<Plan>(R"({"steps": [], "extra": ["e"]})").extra.has_value());
}

// A list or map may be the root value itself, and the path then starts with an index or a key.
TEST(Entries, ListsAndMapsAtTheRoot) {
  expect_read_outcomes<std::vector<std::string>>({
      {"third element not text", R"(["a", "b", 5])", "[2]: invalid type: integer `5`, expected a string"},
      {"not an array", R"("a")", "invalid type: string \"a\", expected a sequence"},
  });
  using OneMap = std::map<std::string, One>;
  // Keys go into the path unquoted, so "x.y.only" could also mean three nested keys. The key "."
  // formats like the root path and loses its prefix, while an empty key gives empty text and
  // leaves a bare ": ".
  expect_read_outcomes<OneMap>({
      {"dotted key is written as it is", R"({"x.y": {"only": 5}})",
       "x.y.only: invalid type: integer `5`, expected a string"},
      {"key that is a dot gives the message alone", R"({".": {}})", "missing field `only`"},
      {"empty key gives an empty path", R"({"": {}})", ": missing field `only`"},
  });

  // Lists keep order and duplicates.
  auto list = from_value_string_list(Json::parse(R"(["a", "a", "b"])"));
  ASSERT_TRUE(list);
  EXPECT_EQ(*list, (std::vector<std::string>{"a", "a", "b"}));
  auto map = from_value_string_map(Json::parse(R"({"b": "2", "B": "1", "a": "3"})"));
  ASSERT_TRUE(map);
  // The map is ordered by byte value, so "B" comes before "a" and "b", whatever the order in the
  // text.
  EXPECT_EQ(map->begin()->first, "B");
  // Even an empty array is not accepted as an empty map. The extra parentheses keep the comma
  // between the template arguments from splitting the macro's argument.
  EXPECT_FALSE((deserialize_spec_value<std::map<std::string, std::string>>(Json::array())));
}

TEST(Entries, FailureKeepsMessageAndPathApartAndLeavesTheValue) {
  // The second step has two faults, no `name` and a number for `wait`. The wrong member is met
  // first, so the missing key is not reported.
  const Json value = Json::parse(R"({"steps": [{"name": "a"}, {"wait": 1}]})");
  const Json before = value;
  auto first = from_value<Plan>(value);
  ASSERT_FALSE(first);
  // `from_value` reads from its own copy, so the caller's value is unchanged even after a failed
  // read.
  EXPECT_EQ(value, before);
  // The typed cause gives message and path separately, so callers needn't split the text at ": ",
  // which a key could contain too.
  const auto* cause = first.error().cause<SpecReadError>();
  ASSERT_NE(cause, nullptr);
  EXPECT_EQ(cause->step_message(), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(format_error_path(cause->path()), "steps[1].wait");
  auto second = from_value<Plan>(value);
  ASSERT_FALSE(second);
  // Each call has its own recorder, so a path from the first read can't leak into the second.
  EXPECT_EQ(second.error().to_string(), first.error().to_string());
  // The context is added to a copy of the error and goes in front of the path.
  EXPECT_EQ(Error(first.error()).context("spec").to_string(),
            "spec: steps[1].wait: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace wick
