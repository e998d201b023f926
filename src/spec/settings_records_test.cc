/*
 * Pins down how settings records are read from JSON and written back: the exact error texts with
 * their paths, the array form, what is left out on writing, and round trips of filled records. The
 * shared helpers parse a JSON text into the record type given as template argument and compare the
 * outcome. Since the messages quote record names, keys and key order, a change to a record table
 * usually needs one here.
 */
#include "spec/settings_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

// Each row holds a label, the JSON read and the expected outcome, which is "ok" or the full
// message. Paths join keys with dots and put list positions, counted from 0, in brackets.
TEST(SettingsRecords, ReadFailures) {
  expect_read_outcomes<TelegrafSettings>({
      {"heartbeat as text", R"({"heartbeat": "30s"})",
       "heartbeat: invalid type: string \"30s\", expected struct Heartbeat"},
      {"negative log limit", R"({"heartbeat": {"logLimit": -5}})",
       "heartbeat.logLimit: invalid value: integer `-5`, expected u32"},
      {"status key of the other record", R"({"status": {"error": "x"}})",
       "status.error: unknown field `error`, expected `fail` or `warn`"},
  });
  // The last row shows the limit of reading: a maxSeconds of 0 and an interval of "1s" have the
  // right types, so they pass here.
  expect_read_outcomes<VectorSettings>({
      {"float event count", R"({"tap": {"maxEvents": 2.5}})",
       "tap.maxEvents: invalid type: floating point `2.5`, expected u32"},
      {"case of a key counts", R"({"tap": {"MaxSeconds": 1}})",
       "tap.MaxSeconds: unknown field `MaxSeconds`, expected one of `enabled`, `maxSeconds`, "
       "`maxEvents`, `redact`"},
      {"flag as text", R"({"telemetry": {"enabled": "yes"}})",
       "telemetry.enabled: invalid type: string \"yes\", expected a boolean"},
      {"short-form selector", R"({"telemetry": {"selector": "role=edge"}})",
       "telemetry.selector: selector must be a table"},
      {"list item not text", R"({"projectedLabels": ["a", 1]})",
       "projectedLabels[1]: invalid type: integer `1`, expected a string"},
      {"values judged later", R"({"tap": {"maxSeconds": 0}, "telemetry": {"interval": "1s"}})", "ok"},
  });
  // Keys match by exact spelling, so the snake case form of caFile counts as unknown.
  expect_read_outcomes<LogstashSettings>({
      {"snake case key", R"({"heartbeat": {"ca_file": "x"}})",
       "heartbeat.ca_file: unknown field `ca_file`, expected `interval` or `caFile`"},
  });
  // A null for an optional text is the same as leaving the key out. Compare the list in the next
  // group, where null is an error.
  expect_read_outcomes<RetentionSettings>({
      {"null is absent", R"({"silentAgents": null})", "ok"},
      {"number is no duration", R"({"agentLogs": 30})", "agentLogs: invalid type: integer `30`, expected a string"},
  });
  expect_read_outcomes<AlertingSettings>({
      {"null list", R"({"labels": null})", "labels: invalid type: null, expected a sequence"},
      {"bad item", R"({"requiredTags": ["a", "b", false]})",
       "requiredTags[2]: invalid type: boolean `false`, expected a string"},
  });
  // `labels` is a key of AlertingSettings; each record knows just its own keys.
  expect_read_outcomes<UsageSettings>({
      {"other key", R"({"labels": []})", "labels: unknown field `labels`, expected `metricLabels`"},
  });
}

TEST(SettingsRecords, ValuesAndArrayForms) {
  VectorSettings empty = read_ok<VectorSettings>("{}");
  EXPECT_EQ(empty, VectorSettings{});
  VectorSettings tapped = read_ok<VectorSettings>(R"({"tap": {}})");
  // Must stop the test if unset, because the next line reads through the optional.
  ASSERT_TRUE(tapped.tap.has_value()) << "a tap given as {} is set";
  EXPECT_FALSE(tapped.tap->enabled);

  // Items go to the fields in table order, and the fields beyond the array's end keep their
  // defaults.
  VectorTap tap = read_ok<VectorTap>("[true, 60]");
  EXPECT_EQ(tap, (VectorTap{true, 60, std::nullopt, {}}));
  // Two optional texts share one positional shape.
  EXPECT_EQ(read_ok<HeartbeatStatus>(R"(["bad", null])"), (HeartbeatStatus{"bad", std::nullopt}));
  // The same shape as above with the null first: it skips interval, and "ca.pem" still lands in
  // caFile.
  EXPECT_EQ(read_ok<LogstashHeartbeat>(R"([null, "ca.pem"])"), (LogstashHeartbeat{std::nullopt, "ca.pem"}));
  EXPECT_EQ(read_ok<AssistantSettings>(R"(["m"])"), (AssistantSettings{"m", std::nullopt}));
  // A record whose only key is a list of text takes that list first.
  EXPECT_EQ(read_ok<UsageSettings>(R"([["host"]])").metricLabels, std::vector<std::string>{"host"});
  // Two inner lists fill the first two fields; the last field is checked to be untouched.
  AlertingSettings alerting = read_ok<AlertingSettings>(R"([["a"], ["b"]])");
  EXPECT_EQ(alerting.labels, std::vector<std::string>{"a"});
  EXPECT_EQ(alerting.requiredTags, std::vector<std::string>{"b"});
  EXPECT_TRUE(alerting.forbiddenAlertLabels.empty());
  // Too few items are fine, too many are not: HeartbeatStatus has two fields, so the third is
  // refused.
  EXPECT_EQ(testing::read_outcome<HeartbeatStatus>(R"(["a", "b", "c"])"),
            "invalid length 3, expected fewer elements in array");
}

TEST(SettingsRecords, Writing) {
  // Nothing is set and the one list is empty, so no key is written.
  EXPECT_EQ(serialize_vector_settings(VectorSettings{}), Json::object());
  VectorSettings settings;
  // Default values, yet set: the records must appear in the output, in contrast to the empty case
  // above.
  settings.tap = VectorTap{};
  settings.telemetry = VectorTelemetry{};
  EXPECT_EQ(serialize_vector_settings(settings),
            Json::parse(R"({"tap": {"enabled": false}, "telemetry": {"enabled": false}})"))
      << "the two enabled flags are written also when false";
  EXPECT_EQ(serialize_retention_settings(RetentionSettings{"1d", {}, {}, {}, {}, {}}),
            Json::parse(R"({"statusEvents": "1d"})"));
  EXPECT_EQ(serialize_alerting_settings(AlertingSettings{}), Json::object());
  // The variable holds the whole Telegraf document, hence the lookup of "heartbeat" below. The
  // interval is set to an empty text, which is not the same as unset.
  Json heartbeat = serialize_telegraf_settings(TelegrafSettings{std::nullopt, Heartbeat{"", {}, 7}, std::nullopt, {}});
  // Asks for the kind of number, not its value, so that a count isn't stored as a signed integer.
  EXPECT_TRUE(heartbeat["heartbeat"]["logLimit"].is_number_unsigned());
}

// Together the inputs go through the nine top-level records, in object form except where noted.
TEST(SettingsRecords, RoundTrips) {
  expect_round_trip<TelegrafSettings>(R"({"watchInterval": "10s",
      "heartbeat": {"interval": "1m", "logLevel": "info", "logLimit": 5},
      "status": {"fail": "5m", "warn": "2m"}, "projectedLabels": ["a", "b"]})");
  expect_round_trip<ElasticSettings>(
      R"({"pollTimeout": "1s", "projectedLabels": ["x"], "upgradeSourceUri": "https://u"})");
  // The empty heartbeat is on purpose: a record that is set but has no members has to come through
  // as well.
  expect_round_trip<VectorSettings>(R"({"pollInterval": "5s", "heartbeat": {},
      "projectedLabels": ["z"], "telemetry": {"enabled": true, "interval": "1m",
      "selector": {"matchLabels": {"env": "prod"}}},
      "tap": {"enabled": true, "maxSeconds": 60, "maxEvents": 100, "redact": ["password"]}})");
  expect_round_trip<LogstashSettings>(
      R"({"pollInterval": "5s", "heartbeat": {"interval": "1m", "caFile": "/ca"},
          "projectedLabels": ["a"]})");
  // The count of 0 must not be dropped as if it were unset.
  expect_round_trip<JourneySettings>(R"({"metricLabels": ["team"], "failedRunsKept": 10, "passedRunsKept": 0})");
  // The repeated label must survive, as the list is not a set.
  expect_round_trip<UsageSettings>(R"({"metricLabels": ["a", "a"]})");
  // Array form, with one distinct text for each of the six periods.
  expect_round_trip<RetentionSettings>(R"(["1d", "2d", "3d", "4d", "5d", "6d"])");
  // The empty promptAddendum has to stay a set value.
  expect_round_trip<AssistantSettings>(R"({"defaultModel": "m", "promptAddendum": ""})");
  expect_round_trip<AlertingSettings>(R"([["a"], ["b"], ["c"], ["d"], ["e"]])");
}

// Goes through the public from_value_ functions rather than the test helpers, and checks that a
// failure names the place before the reason.
TEST(SettingsRecords, TextFormsPutThePathFirst) {
  auto bad = from_value_journey_settings(Json::parse(R"({"metricLabels": [1]})"));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().to_string(), "metricLabels[0]: invalid type: integer `1`, expected a string");
  // The value as a whole is of the wrong type, so there is no path and the message starts with the
  // reason.
  auto whole = from_value_assistant_settings(Json("x"));
  ASSERT_FALSE(whole);
  EXPECT_EQ(whole.error().to_string(), "invalid type: string \"x\", expected struct AssistantSettings");
  // From here on, empty input is enough for a record, as no key is required.
  EXPECT_TRUE(from_value_telegraf_settings(Json::object()));
  // An empty array is the array form with no items, accepted like an empty object.
  EXPECT_TRUE(deserialize_spec_value<ElasticSettings>(Json::array()));
  EXPECT_TRUE(from_value_logstash_settings(Json::object()));
  EXPECT_TRUE(from_value_vector_settings(Json::object()));
  EXPECT_TRUE(from_value_usage_settings(Json::object()));
  EXPECT_TRUE(from_value_retention_settings(Json::object()));
  EXPECT_TRUE(from_value_alerting_settings(Json::object()));
  EXPECT_TRUE(from_value_elastic_settings(Json::object()));
}

}  // namespace
}  // namespace wick
