/*
 * Checks the policy records from JSON to values and back. The reading test pins exact messages,
 * with the key path in front, for whole policies and for Stage and Window read alone. The others
 * cover defaults, what the writer leaves out, and round trips through documents that use most of
 * the optional fields.
 */
#include "spec/policy_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

// The smallest stage in object form: only the two required fields.
constexpr const char* kStage0 = R"({"name": "canary", "selector": {}})";

// The path leads to the value at fault, while a missing field is reported at the record that lacks
// it: "stages[1]: missing field `name`" against "stages[0].approval: invalid type". An unknown key
// is part of its own path. [[]] stands for an `appliesTo` without kinds, so [[[]]] is a policy of
// one element that lacks `stages`.
TEST(PolicyRecords, RolloutPolicyReading) {
  expect_read_outcomes<RolloutPolicy>({
      {"empty object", "{}", "missing field `appliesTo`"},
      {"applies to alone", R"({"appliesTo": {"agentKinds": []}})", "missing field `stages`"},
      {"second stage lacks its name",
       R"({"appliesTo": [[]], "stages": [{"name": "a", "selector": {}}, {"selector": {}}]})",
       "stages[1]: missing field `name`"},
      {"bad approval in the first stage",
       R"({"appliesTo": [[]], "stages": [{"approval": "yes", "name": "a", "selector": {}}]})",
       "stages[0].approval: invalid type: string \"yes\", expected a boolean"},
      {"null approval", R"({"appliesTo": [[]], "stages": [{"approval": null, "name": "a",
           "selector": {}}]})",
       "stages[0].approval: invalid type: null, expected a boolean"},
      {"snake case key", R"({"appliesTo": [[]], "stages": [{"bake_time": "1h", "name": "a", "selector": {}}]})",
       "stages[0].bake_time: unknown field `bake_time`, expected one of `name`, `selector`, "
       "`bakeTime`, `windows`, `approval`"},
      {"unknown agent kind at its index", R"({"appliesTo": {"agentKinds": ["vector", "Telegraf"]}, "stages": []})",
       "appliesTo.agentKinds[1]: unknown variant `Telegraf`, expected one of `telegraf`, "
       "`elastic-agent`, `glimmerwick-agent`, `vector`, `logstash`"},
      {"selector in short form", R"({"appliesTo": [[]], "stages": [{"name": "a", "selector": "env=prod"}]})",
       "stages[0].selector: selector must be a table"},
      {"third window's from is a number",
       R"({"appliesTo": [[]], "stages": [{"name": "a", "selector": {}, "windows": [
           [["mon"], "1", "2", "UTC"], [["mon"], "1", "2", "UTC"],
           {"days": [], "from": 9, "to": "17", "timeZone": "UTC"}]}]})",
       "stages[0].windows[2].from: invalid type: integer `9`, expected a string"},
      {"short window in array form",
       R"({"appliesTo": [[]], "stages": [{"name": "a", "selector": {}, "windows": [[["mon"]]]}]})",
       "stages[0].windows[0]: invalid length 1, expected struct Window with 4 elements"},
      {"stage of a single text", R"({"appliesTo": [[]], "stages": [["a"]]})",
       "stages[0]: invalid length 1, expected struct Stage with 5 elements"},
      {"guardrails null", R"({"appliesTo": [[]], "guardrails": null, "stages": []})",
       "guardrails: invalid type: null, expected struct Guardrails"},
      {"array of one element", R"([[[]]])", "invalid length 1, expected struct RolloutPolicy with 3 elements"},
      {"empty stages are for the checks", R"({"appliesTo": [[]], "stages": []})", "ok"},
      {"wrong shape at the root", R"("policy")", "invalid type: string \"policy\", expected struct RolloutPolicy"},
  });
  // In the first case both `approval` and `selector` are bad. `approval` is reported although it
  // comes last in the field table, so an object is read in the order of its keys and not of the
  // table. Null is fine for the optional bake time but not for the boolean.
  expect_read_outcomes<Stage>({
      {"approval sorts before selector", R"({"approval": "x", "name": "a", "selector": "y"})",
       "approval: invalid type: string \"x\", expected a boolean"},
      {"null bake time then later fields", R"(["a", {}, null, [], true])", "ok"},
      {"null approval in array form", R"(["a", {}, null, [], null])", "[4]: invalid type: null, expected a boolean"},
  });
  // Of several missing fields the first in the table is named: {"to": "1"} also lacks `from` and
  // `timeZone`. An unknown key is reported before any missing field.
  expect_read_outcomes<Window>({
      {"days and from missing", R"({"to": "1"})", "missing field `days`"},
      {"foreign key", R"({"selector": {}})",
       "selector: unknown field `selector`, expected one of `days`, `from`, `to`, `timeZone`"},
  });
}

TEST(PolicyRecords, DefaultsAndValues) {
  RolloutPolicy policy = read_ok<RolloutPolicy>(
      std::string(R"({"appliesTo": {"agentKinds": ["logstash"]}, "stages": [)") + kStage0 + "]}");
  // The document has no `guardrails`, which must equal a default Guardrails and not be an error.
  EXPECT_EQ(policy.guardrails, Guardrails{});
  ASSERT_EQ(policy.stages.size(), 1u);
  EXPECT_FALSE(policy.stages[0].bakeTime.has_value());
  EXPECT_FALSE(policy.stages[0].approval);
  EXPECT_EQ(policy.appliesTo.agentKinds, std::vector<AgentKind>{AgentKind::Logstash});
  // A one-element array fills the first ratio and leaves the other two unset.
  EXPECT_EQ(read_ok<Guardrails>("[0.5]"), (Guardrails{0.5, std::nullopt, std::nullopt}));
  // A whole number is accepted where a double is wanted and becomes 1.0.
  EXPECT_EQ(read_ok<Guardrails>(R"({"maxNotReporting": 1})").maxNotReporting, 1.0);
  ApprovalPolicy approval = read_ok<ApprovalPolicy>(R"({"anyHost": {}})");
  EXPECT_FALSE(approval.requireExternalRef);
  EXPECT_FALSE(approval.externalRefPattern.has_value());
}

// Default values show which keys are always present: the empty lists and the empty guardrails
// object are written, not dropped.
TEST(PolicyRecords, Writing) {
  RolloutPolicy policy;
  EXPECT_EQ(serialize_rollout_policy(policy),
            Json::parse(R"({"appliesTo": {"agentKinds": []}, "guardrails": {}, "stages": []})"));
  // The integer 1 is stored as a double, so it must be written as a float. The type is tested by
  // itself because JSON numbers compare equal across integer and float.
  policy.guardrails.minInSyncRatio = 1;
  policy.stages.push_back(Stage{"a", {}, std::nullopt, {}, false});
  Json written = serialize_rollout_policy(policy);
  EXPECT_TRUE(written["guardrails"]["minInSyncRatio"].is_number_float());
  EXPECT_EQ(written["stages"], Json::parse(R"([{"name": "a", "selector": {}}])"))
      << "approval false and no windows are left out; the empty selector is {}";
  // The opposite case, with every field of the stage set: `approval` and `windows` now appear, and
  // the window keeps its empty `days`.
  Stage approved{"b", {}, "1h", {Window{{}, "9", "17", "UTC"}}, true};
  EXPECT_EQ(write_spec_value(approved), Json::parse(R"({"approval": true, "bakeTime": "1h",
      "name": "b", "selector": {}, "windows": [{"days": [], "from": "9", "timeZone": "UTC",
      "to": "17"}]})"));
  EXPECT_EQ(serialize_approval_policy(ApprovalPolicy{}), Json::parse(R"({"anyHost": {}})"));
  EXPECT_EQ(serialize_approval_policy(ApprovalPolicy{{}, true, "CHG-*"}),
            Json::parse(R"({"anyHost": {}, "externalRefPattern": "CHG-*",
                            "requireExternalRef": true})"));
}

// The policy mixes both forms: the second stage is the array ["all", {}]. Its `maxNotReporting` of
// 2 lies outside 0 to 1 and still passes, as reading a record does not check the range.
TEST(PolicyRecords, RoundTrips) {
  expect_round_trip<RolloutPolicy>(R"({"appliesTo": {"agentKinds": ["telegraf", "vector"]},
      "stages": [{"name": "canary", "selector": {"matchLabels": {"ring": "0"},
        "matchExpressions": [{"key": "zone", "operator": "In", "values": ["a", "b"]}]},
        "bakeTime": "1h", "windows": [{"days": ["mon", "tue"], "from": "09:00", "to": "17:00",
        "timeZone": "Europe/Berlin"}], "approval": true}, ["all", {}]],
      "guardrails": {"minInSyncRatio": 0.9, "maxHealthRegression": 0.05, "maxNotReporting": 2}})");
  expect_round_trip<ApprovalPolicy>(
      R"({"anyHost": {"matchLabels": {"env": "prod"}}, "requireExternalRef": true,
          "externalRefPattern": "^CHG"})");
  // Calls the entry itself, to see that the path is part of the error's text.
  auto read = deserialize_approval_policy(Json::parse(R"({"anyHost": "x"})"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "anyHost: selector must be a table");
  // An empty object is refused because `appliesTo` is required.
  EXPECT_FALSE(deserialize_rollout_policy(Json::object()));
}

}  // namespace
}  // namespace wick
