/*
 * Fixes how the records of templates and layers are read and written, including the exact error
 * texts. Reading cases are rows of a name, a JSON text and either "ok" or the expected error;
 * writing is compared as JSON values. Much of it is about the border between absent, null and
 * empty, which differs between optional members, flags, maps and raw JSON values. Single records
 * are tested through the generic read and write functions, and the named functions of the header
 * are used for the maps, UseDefaults and ForEach.
 */
#include "spec/template_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

// The tail of the unknown-variant message, which lists the accepted names in a fixed order.
constexpr const char* kParamTypes =
    "one of `string`, `integer`, `number`, `boolean`, `duration`, `list`, `table`, `secret`";

TEST(TemplateRecords, ParamReading) {
  // `type` is required and sits at index 0, so ["list"] is complete and [] fails with length 0. A
  // flag does not take null as absent, unlike the optional members.
  expect_read_outcomes<Param>({
      {"unknown type", R"({"type": "text"})", std::string("type: unknown variant `text`, expected ") + kParamTypes},
      {"type in object form", R"({"type": {"secret": null}})", "ok"},
      {"array of the type alone", R"(["list"])", "ok"},
      {"empty array", "[]", "invalid length 0, expected struct Param with 6 elements"},
      {"null flag", R"({"type": "string", "required": null})", "required: invalid type: null, expected a boolean"},
  });
  Param only_type = read_ok<Param>(R"({"type": "integer"})");
  // The braces follow the member order of the struct: type, required, default, values, alert,
  // description.
  EXPECT_EQ(only_type, (Param{ParamType::Integer, false, std::nullopt, {}, false, std::nullopt}));
  EXPECT_FALSE(read_ok<Param>(R"({"type": "string", "default": null})").default_.has_value()) << "null is no default";
  // Values that look empty or false are still defaults; only null reads as none. The type is
  // `string` throughout, so this also shows that reading does not compare a default with its type.
  for (const char* given : {"0", "false", "\"\"", "[]", "{}"}) {
    Param p = read_ok<Param>(std::string(R"({"type": "string", "default": )") + given + "}");
    ASSERT_TRUE(p.default_.has_value()) << given;
    EXPECT_EQ(*p.default_, Json::parse(given));
  }
}

TEST(TemplateRecords, AlertForEachUseDefaultsAndUse) {
  // When both required keys are missing, `window` is named because it comes first in the table.
  // The length in an array error is the index of the missing field, not the size of the input:
  // ["up"] has one element, `absent` may be missing, and `window` at index 2 fails, hence "invalid
  // length 2".
  expect_read_outcomes<Alert>({
      {"neither window nor for", R"({"expr": "up"})", "missing field `window`"},
      {"window only", R"({"window": "5m"})", "missing field `for`"},
      {"both expr and absent are for the checks", R"({"absent": "a", "expr": "b",
           "for": "1m", "window": "5m"})",
       "ok"},
      {"array of one text", R"(["up"])", "invalid length 2, expected struct Alert with 7 elements"},
      {"array of three", R"([null, null, "5m"])", "invalid length 3, expected struct Alert with 7 elements"},
      {"array of four", R"([null, null, "5m", "1m"])", "ok"},
  });
  // An optional member accepts null as unset, while the required `param` makes an empty array
  // fail.
  expect_read_outcomes<ForEach>({
      {"tag null", R"({"param": "hosts", "tag": null})", "ok"},
      {"empty array", "[]", "invalid length 0, expected struct ForEach with 2 elements"},
  });
  // Null is not accepted for a map: `tags` must be left out or be a table.
  expect_read_outcomes<UseDefaults>({
      {"tags null", R"({"tags": null})", "tags: invalid type: null, expected a map"},
      {"entry a number", R"({"tags": {"team": 5}})", "tags.team: invalid type: integer `5`, expected a string"},
      {"two maps by position", R"([{"a": "1"}, {"b": "2"}])", "ok"},
  });
  // The path starts with the name of the use, followed by the key inside it. In the first row
  // `template` is missing too, but the unknown key is reported because members are read before
  // missing ones are looked for. An empty template name is accepted at this stage.
  expect_read_outcomes<UseMap>({
      {"unknown key in a use", R"({"cpu": {"templates": "x"}})",
       "cpu.templates: unknown field `templates`, expected one of `template`, `with`, `tags`, "
       "`alertLabels`, `notes`"},
      {"tag a number", R"({"cpu": {"tags": {"team": 1}, "template": "t"}})",
       "cpu.tags.team: invalid type: integer `1`, expected a string"},
      {"with as an array", R"({"cpu": {"template": "t", "with": []}})",
       "cpu.with: invalid type: sequence, expected a map"},
      {"with as a text", R"({"cpu": {"template": "t", "with": "x"}})",
       "cpu.with: invalid type: string \"x\", expected a map"},
      {"empty template name is kept", R"({"cpu": {"template": ""}})", "ok"},
      {"use as an empty array", R"({"cpu": []})", "cpu: invalid length 0, expected struct Use with 5 elements"},
  });
  // Values under `with` stay raw JSON: a null is kept as an entry, where a null `default` of a
  // Param would vanish, and 3 stays an integer.
  Use use = read_ok<Use>(R"({"template": "t", "with": {"n": null, "i": 3, "t": {"b": 1, "a": [2.5]}}})");
  EXPECT_TRUE(use.with.at("n").is_null());
  EXPECT_TRUE(use.with.at("i").is_number_unsigned());
  EXPECT_EQ(use.with.at("t"), Json::parse(R"({"a": [2.5], "b": 1})"));
  EXPECT_EQ(read_ok<Use>(R"({"template": "t"})"), (Use{"t", {}, {}, {}, std::nullopt}));

  auto uses = from_value_use_map(Json::parse(R"({"cpu": {"templates": "x"}})"));
  ASSERT_FALSE(uses);
  // Context goes in front of the path with a colon, while parts of the path are joined with dots.
  EXPECT_EQ(Error(uses.error()).context("uses").to_string(),
            "uses: cpu.templates: unknown field `templates`, expected one of `template`, `with`, "
            "`tags`, `alertLabels`, `notes`");
}

TEST(TemplateRecords, Writing) {
  // Only the type remains: both flags are false, and the other members are unset or empty.
  EXPECT_EQ(write_spec_value<Param>(Param{ParamType::Secret, false, std::nullopt, {}, false, std::nullopt}),
            Json::parse(R"({"type": "secret"})"));
  // The default is an optional holding an empty array, so it is written as []. An empty `values`
  // list would be left out instead.
  Param flagged{ParamType::List, true, Json::array(), {"a"}, true, "d"};
  EXPECT_EQ(write_spec_value<Param>(flagged), Json::parse(R"({"alert": true, "default": [],
      "description": "d", "required": true, "type": "list", "values": ["a"]})"));
  // The two required texts must be written; the unset optionals and the empty labels leave no key
  // behind.
  Alert alert;
  alert.window = "5m";
  alert.for_ = "1m";
  EXPECT_EQ(write_spec_value<Alert>(alert), Json::parse(R"({"for": "1m", "window": "5m"})"));
  EXPECT_EQ(serialize_for_each(ForEach{"hosts", std::nullopt}), Json::parse(R"({"param": "hosts"})"));
  EXPECT_EQ(serialize_use_defaults(UseDefaults{}), Json::object());
  // The empty table inside the parameter value survives, because leaving out empty members applies
  // to the fields of the record and not to raw JSON.
  Use use{"t", {{"p", Json::parse(R"({"z": 1, "a": {}})")}}, {}, {}, std::nullopt};
  EXPECT_EQ(write_spec_value<Use>(use), Json::parse(R"({"template": "t", "with": {"p": {"a": {}, "z": 1}}})"));
  EXPECT_EQ(serialize_use_map({{"b", Use{"x", {}, {}, {}, std::nullopt}}, {"a", Use{"y", {}, {}, {}, std::nullopt}}}),
            Json::parse(R"({"a": {"template": "y"}, "b": {"template": "x"}})"));
  EXPECT_EQ(serialize_param_map({}), Json::object());
  EXPECT_EQ(serialize_alert_map({{"a", alert}}), Json::parse(R"({"a": {"for": "1m", "window": "5m"}})"));
  EXPECT_EQ(write_spec_value(ParamType::Duration), Json("duration"));
  // A null inside a map is written as null, so the key is not lost as it would be for an unset
  // optional member.
  EXPECT_EQ(write_spec_value(std::map<std::string, Json>{{"b", Json(1)}, {"a", Json()}}),
            Json::parse(R"({"a": null, "b": 1})"));
}

TEST(TemplateRecords, RoundTrips) {
  // `q` uses the array form: type `number`, required false, default 1.5, with the last three
  // fields left at their defaults.
  expect_round_trip<ParamMap>(R"({"p": {"type": "list", "required": true, "default": ["a"],
      "values": ["a", "b"], "alert": true, "description": "d"}, "q": ["number", false, 1.5]})");
  expect_round_trip<AlertMap>(R"({"a": {"expr": "up == 0", "absent": "x", "window": "5m",
      "for": "1m", "summary": "s", "description": "d", "labels": {"severity": "page"}}})");
  expect_round_trip<UseMap>(R"({"cpu": {"template": "t", "with": {"n": 1, "l": [1, -2, 0.5]},
      "tags": {"a": "b"}, "alertLabels": {"c": "d"}, "notes": "n"}})");
  expect_round_trip<UseDefaults>(R"({"tags": {"a": "b"}, "alertLabels": {"c": "d"}})");
  // By position, `hosts` is the param and `host` the tag.
  expect_round_trip<ForEach>(R"(["hosts", "host"])");
  auto for_each = deserialize_for_each(Json::parse(R"({"param": "p"})"));
  ASSERT_TRUE(for_each);
  EXPECT_FALSE(for_each->tag.has_value());
  // An empty array is a valid UseDefaults because neither of its fields is required.
  EXPECT_TRUE(from_value_use_defaults(Json::array()));
  EXPECT_TRUE(from_value_alert_map(Json::object()));
  EXPECT_TRUE(from_value_param_map(Json::object()));
  // The generic reader must accept the same empty tables as the named functions above.
  EXPECT_TRUE(deserialize_spec_value<UseDefaults>(Json::object()));
  EXPECT_TRUE(deserialize_spec_value<UseMap>(Json::object()));
  EXPECT_TRUE(deserialize_spec_value<AlertMap>(Json::object()));
  EXPECT_TRUE(deserialize_spec_value<ParamMap>(Json::object()));
}

}  // namespace
}  // namespace wick
