/*
 * Runs the rollout, settings and placement rules over small spec bodies and compares the findings
 * as text. A table row holds a TOML body and the lines expected for it; spec_text wraps the body,
 * and rule_findings gives back lines of the form code|path|message, with "-" for an empty path.
 * Whole lists are compared, so an extra finding, a missing one or a changed order fails the row.
 * The telemetry interval test calls its function directly instead.
 */
#include "checks/policy_rules.h"

#include <gtest/gtest.h>

#include "checks/testing/rule_findings.h"

namespace wick {
namespace {

using testing::rule_findings;
using testing::spec_text;
using Lines = std::vector<std::string>;

TEST(TelemetryIntervalInRange, Cases) {
  // "5m" is 300 seconds, so both inclusive ends of the range are covered.
  for (const char* ok : {"15s", "5m", "1m"}) EXPECT_TRUE(telemetry_interval_in_range(parse_duration(ok))) << ok;
  // 14s and 301s sit one second outside the range, 30.5s is inside it but fractional, and "x"
  // covers a failed parse.
  for (const char* bad : {"14s", "301s", "30.5s", "x"}) {
    EXPECT_FALSE(telemetry_interval_in_range(parse_duration(bad))) << bad;
  }
}

// The first row expects two identical guardrail lines, which pins one finding per bad ratio; the
// 0.0 beside them passes as the lower bound. The last row passes 1.0 and 0.0, so its bad bakeTime
// is the sole finding.
TEST(RolloutRules, Cases) {
  struct Case {
    const char* name;
    std::string body;
    Lines expected;
  } cases[] = {
      {"no stages and two bad ratios",
       "appliesTo = { agentKinds = [] }\nstages = []\n"
       "guardrails = { minInSyncRatio = 1.5, maxNotReporting = -0.1, maxHealthRegression = 0.0 }",
       {"rollout.no_stages|spec.stages|a RolloutPolicy needs at least one stage",
        "rollout.guardrail_range|spec.guardrails|guardrails are ratios between 0 and 1",
        "rollout.guardrail_range|spec.guardrails|guardrails are ratios between 0 and 1"}},
      {"not a number",
       "appliesTo = { agentKinds = [] }\nguardrails = { maxNotReporting = nan }\n"
       "[[spec.stages]]\nname = \"a\"\nselector = {}",
       {"unread"}},
      {"bounds pass, bad bake time has no path",
       "appliesTo = { agentKinds = [] }\nguardrails = { minInSyncRatio = 1.0, maxNotReporting = 0.0 }\n"
       "[[spec.stages]]\nname = \"a\"\nselector = {}\nbakeTime = \"soon\"",
       {"spec.invalid_duration|-|invalid bakeTime \"soon\""}},
  };
  for (const Case& c : cases) {
    Lines got = rule_findings("policies/rollout/p.toml", spec_text("RolloutPolicy", "p", c.body));
    // "unread" is a marker for this loop and not a full expected line, which would have '|'
    // separators.
    if (c.expected == Lines{"unread"}) {
      // NaN is refused when the file is read, before any rule.
      ASSERT_EQ(got.size(), 1u) << c.name;
      // rfind from position 0 tests for a prefix, so the wording after "unread: " is not pinned.
      // The size assertion has to come first, since `got[0]` needs an element.
      EXPECT_EQ(got[0].rfind("unread: ", 0), 0u) << c.name;
      continue;
    }
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// The vector rows sit on both sides of the limits: maxSeconds 300 and maxEvents 500 pass, 0 and
// 501 fail. Two empty redact keys expect a single line, and silentAgents "week" expects the parse
// finding without the one for being shorter than 1d. The telemetry row expects its finding ahead
// of pollInterval's, though pollInterval comes first in the body.
TEST(SettingsRules, Cases) {
  struct Case {
    const char* name;
    const char* settings;
    std::string body;
    Lines expected;
  } cases[] = {
      {"vector bounds pass",
       "vector",
       "telemetry = { interval = \"5m\" }\ntap = { maxSeconds = 300, maxEvents = 500, redact = [\"a\"] }",
       {}},
      {"vector bounds fail",
       "vector",
       "tap = { maxSeconds = 0, maxEvents = 501, redact = [\"a\", \"\", \"\"] }",
       {"vector.tap_seconds|spec.tap.maxSeconds|tap.maxSeconds must be 1 to 300",
        "vector.tap_events|spec.tap.maxEvents|tap.maxEvents must be 1 to 500",
        "vector.tap_redact|spec.tap.redact|tap.redact holds non-empty keys"}},
      {"vector telemetry first, its own rule only",
       "vector",
       "pollInterval = \"often\"\ntelemetry = { interval = \"soon\" }",
       {"vector.telemetry_interval|spec.telemetry.interval|telemetry.interval must be whole seconds "
        "from 15s to 5m",
        "spec.invalid_duration|spec.pollInterval|invalid duration \"often\""}},
      {"telegraf heartbeat interval",
       "telegraf",
       "watchInterval = \"1s\"\nheartbeat = { interval = \"x\" }",
       {"spec.invalid_duration|spec.heartbeat.interval|invalid duration \"x\""}},
      {"logstash heartbeat interval",
       "logstash",
       "heartbeat = { interval = \"x\" }",
       {"spec.invalid_duration|spec.heartbeat.interval|invalid duration \"x\""}},
      {"elastic plain http",
       "elastic-agent",
       "upgradeSourceUri = \"http://a\"",
       {"settings.upgrade_source|spec.upgradeSourceUri|upgradeSourceUri \"http://a\" is not an "
        "https:// URL"}},
      {"elastic https anything", "elastic-agent", "upgradeSourceUri = \"https://\"", {}},
      {"alerting labels",
       "alerting",
       "labels = [\"team\", \"team\", \"__x\"]\nrequiredTags = [\"9lives\", \"_x\", \"_\"]",
       {"settings.alerting|spec.labels|labels must be distinct", "settings.alerting|spec|\"__x\" is not a label name",
        "settings.alerting|spec|\"9lives\" is not a label name"}},
      {"retention floor",
       "retention",
       "silentAgents = \"23h\"\nagentLogs = \"1d\"",
       {"settings.silent_agents|spec.silentAgents|silentAgents \"23h\" is shorter than 1d"}},
      {"retention fraction under a day",
       "retention",
       "silentAgents = \"86399.9s\"",
       {"settings.silent_agents|spec.silentAgents|silentAgents \"86399.9s\" is shorter than 1d"}},
      {"retention unparsable reported once",
       "retention",
       "silentAgents = \"week\"\nstatusEvents = \"24h\"",
       {"spec.invalid_duration|spec.silentAgents|invalid duration \"week\""}},
      {"records without rules", "assistant", "defaultModel = \"m\"", {}},
  };
  for (const Case& c : cases) {
    // The settings name serves as both the file stem and the object name, so a row gives it once,
    // as with "elastic-agent".
    EXPECT_EQ(rule_findings(std::string("settings/") + c.settings + ".toml", spec_text("Settings", c.settings, c.body)),
              c.expected)
        << c.name;
  }
}

// The label rows separate count from validity: an empty map and two good labels each expect the
// count line alone, while the single key "Zone" expects the invalid-label line alone. The last row
// breaks grace and spread together, to show that the first finding does not hide the second.
TEST(PlacementRules, Cases) {
  struct Case {
    const char* name;
    const char* body;
    Lines expected;
  } cases[] = {
      {"valid", "among = {}\ncount = 1\nlabel = { zone = \"a\" }\nspread = \"zone\"\ngrace = \"1h\"", {}},
      {"empty label", "among = {}\ncount = 1\nlabel = {}", {"placement.label|spec.label|label sets exactly one key"}},
      {"two valid labels",
       "among = {}\ncount = 1\nlabel = { a = \"1\", b = \"2\" }",
       {"placement.label|spec.label|label sets exactly one key"}},
      {"upper-case key",
       "among = {}\ncount = 1\nlabel = { Zone = \"a\" }",
       {"placement.label|spec.label|invalid label \"Zone\""}},
      {"grace and spread",
       "among = {}\ncount = 1\nlabel = { z = \"a\" }\ngrace = \"g\"\nspread = \"zone/\"",
       {"spec.invalid_duration|spec.grace|invalid grace \"g\"",
        "placement.spread|spec.spread|invalid spread key \"zone/\""}},
  };
  for (const Case& c : cases) {
    // The rows share one path, so `c.name` is what identifies a failing row in the output.
    EXPECT_EQ(rule_findings("placements/p.toml", spec_text("Placement", "p", c.body)), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace wick
