/*
 * Pins what read_kind_spec accepts and the exact error it gives otherwise, by running JSON specs
 * through it and comparing the whole text. Because reading stops at the first problem, the tables
 * also fix the order in which a reader checks its members. Accepted specs are checked for landing
 * in the variant alternative whose index equals the SpecKind value. Separate tests look at the
 * fields of a filled layer and at the helpers that merge defaults and look up keys.
 */
#include "spec/kind_spec.h"

#include <gtest/gtest.h>

#include "core/json.h"

namespace wick {
namespace {

// One spec and its outcome. `name` appears in failure messages only; `object_name` affects the
// result just for Settings rows, where it chooses the record.
struct Case {
  const char* name;
  SpecKind kind;
  const char* object_name;
  const char* spec;   // JSON
  const char* error;  // nullptr: accepted
};

// Marks the accepted rows, so that they stand out among the error texts.
const char* kOk = nullptr;

// Many rows omit members that are required later on, since reading fails before it gets to them:
// {"precedence": 3.0} has neither agentKind nor selector and is still refused for its precedence.
// Moving a check in a reader therefore changes the expected texts here, even if the set of
// accepted specs stays the same.
TEST(ReadKindSpec, FirstProblemOfEachKind) {
  // Some rows hold two problems to show which one wins. upgradeTo 9 in a telegraf layer fails on
  // its type before its agent kind, and params, alerts and usableBy that are all 1 fail on params.
  // The tags row lists b before a but expects tags.a, because members are visited in key order.
  // 9223372036854775808 is 2 to the power 63, the first integer that no longer fits the signed
  // precedence.
  const Case cases[] = {
      // Layer
      {"layer_minimal", SpecKind::Layer, "l", R"({"precedence": -3, "agentKind": "telegraf", "selector": {}})", kOk},
      {"layer_unknown_key_before_precedence", SpecKind::Layer, "l", R"({"zzz": 1})", "unknown field \"zzz\""},
      {"layer_not_a_table", SpecKind::Layer, "l", R"([])", "expected a table"},
      {"layer_empty", SpecKind::Layer, "l", R"({})", "missing or non-integer precedence"},
      {"precedence_float", SpecKind::Layer, "l", R"({"precedence": 3.0})", "missing or non-integer precedence"},
      {"precedence_string", SpecKind::Layer, "l", R"({"precedence": "3"})", "missing or non-integer precedence"},
      {"precedence_above_i64", SpecKind::Layer, "l", R"({"precedence": 9223372036854775808})",
       "missing or non-integer precedence"},
      {"agent_kind_number", SpecKind::Layer, "l", R"({"precedence": 1, "agentKind": 1})", "missing agentKind"},
      {"agent_kind_unknown", SpecKind::Layer, "l", R"({"precedence": 1, "agentKind": "Telegraf"})",
       "unknown AgentKind \"Telegraf\""},
      {"agent_kind_own_agent", SpecKind::Layer, "l", R"({"precedence": 1, "agentKind": "glimmerwick-agent"})",
       "agentKind glimmerwick-agent is configured by Journey and Usage objects"},
      {"agent_versions_number", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "agentVersions": 1})", "agentVersions must be a string"},
      {"agent_versions_bad", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "agentVersions": ">=1 <2"})",
       "agentVersions \">=1 <2\": expected comma after major version number, found '<'"},
      {"selector_missing", SpecKind::Layer, "l", R"({"precedence": 1, "agentKind": "telegraf"})",
       "missing selector (use selector = {} for every host)"},
      {"selector_bad", SpecKind::Layer, "l", R"({"precedence": 1, "agentKind": "telegraf", "selector": {"x": 1}})",
       "selector: unknown selector field x"},
      {"tags_not_a_table", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "tags": 1})", "tags must be a table"},
      {"tags_first_non_string", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "tags": {"b": 1, "a": 2}})",
       "tags.a must be a string"},
      {"tags_from_labels_bad", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "tagsFromLabels": {"a": 1}})",
       "tagsFromLabels: a: invalid type: integer `1`, expected a string (a table of tag name = label key)"},
      {"tag_in_both", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "tags": {"env": "x", "z": "y"},
           "tagsFromLabels": {"env": "e", "z": "l"}})",
       "tag env is both in tags and tagsFromLabels"},
      {"upgrade_to_number_in_telegraf", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "upgradeTo": 9})", "upgradeTo must be a string"},
      {"upgrade_to_in_telegraf", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "upgradeTo": "9.5.6"})",
       "upgradeTo is for elastic-agent layers"},
      {"upgrade_to_partial", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "elastic-agent", "selector": {}, "upgradeTo": "9.5"})",
       "upgradeTo \"9.5\" is not a version like 9.5.6"},
      {"upgrade_to_ok", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "elastic-agent", "selector": {}, "upgradeTo": "9.5.6"})", kOk},
      {"use_defaults_bad", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "useDefaults": {"x": 1}})",
       "useDefaults: x: unknown field `x`, expected `tags` or `alertLabels`"},
      {"use_without_template", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "uses": {"web": {}}})",
       "uses: web: missing field `template`"},
      {"routes_bad", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "routes": "r"})",
       "routes: invalid type: string \"r\", expected a sequence"},
      {"instances_bad", SpecKind::Layer, "l",
       R"({"precedence": 1, "agentKind": "telegraf", "selector": {}, "instances": 1})", "instances must be a table"},
      // Route
      {"route_ok_empty_output", SpecKind::Route, "r", R"({"agentKind": "vector", "output": {}})", kOk},
      {"route_unknown_key", SpecKind::Route, "r", R"({"agentKind": "vector", "outputs": {}})",
       "unknown field \"outputs\""},
      {"route_own_agent", SpecKind::Route, "r", R"({"agentKind": "glimmerwick-agent"})",
       "agentKind glimmerwick-agent is configured by Journey and Usage objects"},
      {"route_usable_by_bad", SpecKind::Route, "r", R"({"agentKind": "vector", "usableBy": {"teams": "a"}})",
       "usableBy.teams: invalid type: string \"a\", expected a sequence"},
      {"route_no_output", SpecKind::Route, "r", R"({"agentKind": "vector"})", "route needs an [spec.output] table"},
      {"route_output_string", SpecKind::Route, "r", R"({"agentKind": "vector", "output": "x"})",
       "route needs an [spec.output] table"},
      // Template
      {"template_ok", SpecKind::Template, "t",
       R"({"agentKind": "telegraf", "params": {"p": {"type": "string"}},
           "instances": {"inputs.cpu": {"forEach": {"param": "p"}}}})",
       kOk},
      {"template_own_agent", SpecKind::Template, "t", R"({"agentKind": "glimmerwick-agent"})",
       "agentKind glimmerwick-agent is configured by Journey and Usage objects"},
      {"use_tag_number", SpecKind::Template, "t", R"({"agentKind": "telegraf", "useTag": 1})",
       "useTag must be a string"},
      {"params_before_alerts_and_usable_by", SpecKind::Template, "t",
       R"({"agentKind": "telegraf", "params": 1, "alerts": 1, "usableBy": 1})",
       "params: invalid type: integer `1`, expected a map"},
      {"alerts_before_usable_by", SpecKind::Template, "t", R"({"agentKind": "telegraf", "alerts": 1, "usableBy": 1})",
       "alerts: invalid type: integer `1`, expected a map"},
      {"template_instances_take_no_ensure", SpecKind::Template, "t",
       R"({"agentKind": "telegraf", "instances": {"x": {"ensure": "absent"}}})",
       "instances.\"x\": template instances take no ensure"},
      // Settings
      {"settings_known_empty", SpecKind::Settings, "telegraf", R"({})", kOk},
      {"settings_capital", SpecKind::Settings, "Telegraf", R"({})",
       "unknown Settings object \"Telegraf\"; expected one of telegraf, elastic-agent, vector, "
       "logstash, journeys, usage, retention, assistant, alerting"},
      {"settings_record_refuses_key", SpecKind::Settings, "usage", R"({"zzz": 1})",
       "zzz: unknown field `zzz`, expected `metricLabels`"},
      // Whole kinds
      {"placement_path", SpecKind::Placement, "p", R"({"spread": 1})",
       "spread: invalid type: integer `1`, expected a string"},
      {"secret_not_a_table", SpecKind::Secret, "s", R"("x")", "invalid type: string \"x\", expected struct Secret"},
  };
  for (const auto& c : cases) {
    // The raw strings must be valid JSON: a typing slip in a row would throw from parse instead of
    // failing with the row's name.
    auto spec = read_kind_spec(c.kind, c.object_name, Json::parse(c.spec));
    if (c.error == nullptr) {
      // A streamed message is evaluated only when the check fails, so error() is not called on a
      // success.
      EXPECT_TRUE(spec.ok()) << c.name << ": " << spec.error().to_string();
      // EXPECT_TRUE lets the loop go on after a failure, so the record is looked at only when
      // there is one.
      if (spec.ok()) {
        // Holds only while the KindSpec alternatives stand in the order of the enum. Template, for
        // example, is alternative 10, counted from 0, and its enum value has to be 10 too.
        EXPECT_EQ(spec->index(), static_cast<std::size_t>(c.kind)) << c.name;
      }
    } else {
      // ASSERT rather than EXPECT, as the next line needs an error to read. A spec wrongly
      // accepted therefore ends the whole test, and the rows after it do not run.
      ASSERT_FALSE(spec.ok()) << c.name;
      // Compares the full text, so a change of wording or prefix in a reader has to be made here
      // as well.
      EXPECT_EQ(spec.error().to_string(), c.error) << c.name;
    }
  }
}

// Reads one layer with nearly all its keys set and checks that the values arrive in the right
// fields; useDefaults and uses are left out.
TEST(ReadKindSpec, LayerFields) {
  // The members depend on each other: upgradeTo is accepted only because the kind is
  // elastic-agent, and the names in tags and tagsFromLabels must differ, here t and dc.
  auto spec = read_kind_spec(SpecKind::Layer, "l", Json::parse(R"({
      "precedence": 7, "agentKind": "elastic-agent", "agentVersions": ">=8.10, <9",
      "selector": {"matchLabels": {"env": "prod"}}, "routes": ["a"], "tags": {"t": "v"},
      "tagsFromLabels": {"dc": "datacenter"}, "upgradeTo": "9.5.6",
      "instances": {"inputs.cpu": {"ensure": "absent"}}})"));
  // Stops here on a failure, since the lines below dereference the result.
  ASSERT_TRUE(spec.ok()) << spec.error().to_string();
  // std::get throws if the result holds another alternative. The reference points into `spec`,
  // which lives to the end of the test.
  const LayerSpec& layer = std::get<LayerSpec>(*spec);
  EXPECT_EQ(layer.precedence, 7);
  EXPECT_EQ(layer.agentKind, AgentKind::ElasticAgent);
  // The text keeps the blank after the comma, which shows that it is the input and not a printed
  // form of the requirement.
  EXPECT_EQ(layer.agentVersions->text, ">=8.10, <9");
  // One comparator for >=8.10 and one for <9.
  EXPECT_EQ(layer.agentVersions->requirement.comparators.size(), 2u);
  EXPECT_EQ(layer.selector.matchLabels.at("env"), "prod");
  EXPECT_EQ(layer.routes, std::vector<std::string>{"a"});
  EXPECT_EQ(layer.tagsFromLabels.at("dc"), "datacenter");
  // An optional compared with a string is unequal when empty, so this also fails if upgradeTo was
  // not read.
  EXPECT_EQ(layer.upgradeTo, "9.5.6");
  EXPECT_EQ(layer.instances.at("inputs.cpu").ensure, Ensure::Absent);
}

// Covers the three cases of a merge with one key each: a is only in the defaults and stays 1, b is
// in both and takes the use's 3, c is only in the use and is added.
TEST(MergeDefaults, UseEntriesWin) {
  UseDefaults defaults;
  defaults.tags = {{"a", "1"}, {"b", "2"}};
  defaults.alertLabels = {{"sev", "low"}};
  Use use;
  use.tags = {{"b", "3"}, {"c", "4"}};
  EXPECT_EQ(merge_default_tags(use, defaults),
            (std::map<std::string, std::string>{{"a", "1"}, {"b", "3"}, {"c", "4"}}));
  // The use has no alert labels of its own, so the defaults come through unchanged.
  EXPECT_EQ(merge_default_alert_labels(use, defaults), (std::map<std::string, std::string>{{"sev", "low"}}));
}

// b is expected although a comes first in the table, because the search follows the list of keys;
// z shows that a key the table lacks is passed over.
TEST(FindTableKey, FirstOfTheKeysInTheirOrder) {
  Json table = Json::parse(R"({"a": 1, "b": 2})");
  EXPECT_EQ(find_table_key({"z", "b", "a"}, table), "b");
  EXPECT_EQ(find_table_key({"z"}, table), std::nullopt);
}

}  // namespace
}  // namespace wick

namespace wick {
namespace {

// Has one small accepted spec for each of the twelve KindSpec alternatives, including the kinds
// read whole, which the table of first problems hardly touches. A new kind needs a row here.
TEST(ReadKindSpec, EveryKindReadsIntoItsAlternative) {
  const struct {
    SpecKind kind;
    const char* name;
    const char* spec;
  } cases[] = {
      {SpecKind::Layer, "l", R"({"precedence": 0, "agentKind": "vector", "selector": {}})"},
      {SpecKind::Route, "r", R"({"agentKind": "logstash", "output": {}})"},
      {SpecKind::Secret, "S", R"({"grant": {}})"},
      {SpecKind::Journey, "j", R"({"interval": "1m", "timeout": "10s", "selector": {}, "script": "x"})"},
      {SpecKind::Usage, "u", R"({"selector": {}, "interval": "1m", "port": 9000})"},
      {SpecKind::Workload, "w", R"({"connector": "k8s", "agentKind": "vector", "version": "0.40.0"})"},
      {SpecKind::RolloutPolicy, "p",
       R"({"appliesTo": {"agentKinds": ["vector"]}, "stages": [{"name": "all", "selector": {}}]})"},
      {SpecKind::ApprovalPolicy, "a", R"({"anyHost": {}})"},
      {SpecKind::Settings, "alerting", R"({})"},
      {SpecKind::Placement, "p", R"({"among": {}, "count": 1, "label": {"role": "primary"}})"},
      {SpecKind::Template, "t", R"({"agentKind": "telegraf"})"},
      {SpecKind::Targets, "t", R"({"source": {}})"},
  };
  for (const auto& c : cases) {
    auto spec = read_kind_spec(c.kind, c.name, Json::parse(c.spec));
    // Ends the test at the first refused spec, because the index check below needs a value.
    ASSERT_TRUE(spec.ok()) << fmt_spec_kind(c.kind) << ": " << spec.error().to_string();
    EXPECT_EQ(spec->index(), static_cast<std::size_t>(c.kind)) << fmt_spec_kind(c.kind);
  }
}

}  // namespace
}  // namespace wick
