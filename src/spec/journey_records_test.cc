/*
 * Checks how journey records are read from JSON, written back, and carried through a round trip.
 * The reading cases pair a JSON text with "ok" or the exact error, including the path to the
 * faulty value, and cover both the keyed form and the array form of a record. Defaults are then
 * checked on records that were read with fields left out. The writing test looks at which empty or
 * unset fields appear in the output.
 */
#include "spec/journey_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

TEST(JourneyRecords, Reading) {
  // A wrong value is reported before a missing field, so timeout = 3 wins over an absent script.
  // Null means absent for the optional browser, but is a type error for evidence and secrets,
  // which have defaults and are not optional. In the array cases the length in the message is the
  // position of the first required value not given: after three values, positions 3 to 5 (browser,
  // desktop, secrets) may be left out, and script at 6 may not. The same 6 therefore appears for
  // five values.
  expect_read_outcomes<Journey>({
      {"empty object", "{}", "missing field `interval`"},
      {"timeout and script missing", R"({"interval": "5m", "selector": {}})", "missing field `timeout`"},
      {"bad timeout beats the missing script", R"({"interval": "5m", "selector": {}, "timeout": 3})",
       "timeout: invalid type: integer `3`, expected a string"},
      {"null evidence", R"({"evidence": null, "interval": "5m", "script": "s", "selector": {},
           "timeout": "1m"})",
       "evidence: invalid type: null, expected a boolean"},
      {"null browser is absent", R"({"browser": null, "interval": "5m", "script": "s",
           "selector": {}, "timeout": "1m"})",
       "ok"},
      {"null secrets", R"({"interval": "5m", "script": "s", "secrets": null, "selector": {},
           "timeout": "1m"})",
       "secrets: invalid type: null, expected a map"},
      {"secret entry without its reference", R"({"interval": "5m", "script": "s",
           "secrets": {"db": {}}, "selector": {}, "timeout": "1m"})",
       "secrets.db: missing field `secretRef`"},
      {"short-form selector", R"({"interval": "5m", "script": "s", "selector": "role=web",
           "timeout": "1m"})",
       "selector: selector must be a table"},
      {"first three values only", R"(["5m", "1m", {}])", "invalid length 6, expected struct Journey with 8 elements"},
      {"first five values", R"(["5m", "1m", {}, null, null])",
       "invalid length 6, expected struct Journey with 8 elements"},
      {"whole float width", R"({"browser": {"startUrl": "u", "viewport": {"height": 1,
           "width": 1280.0}}, "interval": "5m", "script": "s", "selector": {}, "timeout": "1m"})",
       "browser.viewport.width: invalid type: floating point `1280.0`, expected u32"},
      {"negative width", R"({"browser": {"startUrl": "u", "viewport": [-1, 2]}, "interval": "5m",
           "script": "s", "selector": {}, "timeout": "1m"})",
       "browser.viewport[0]: invalid value: integer `-1`, expected u32"},
  });
  // 4294967295 is the largest value of a 32-bit unsigned field, and one more must fail instead of
  // wrapping to 0. For [800] the reported length 1 is the position of the missing height, while
  // surplus elements get a message of their own.
  expect_read_outcomes<Viewport>({
      {"foreign key", R"({"name": 1})", "name: unknown field `name`, expected `width` or `height`"},
      {"one number", "[800]", "invalid length 1, expected struct Viewport with 2 elements"},
      {"three numbers", "[800, 600, 1]", "invalid length 3, expected fewer elements in array"},
      {"text", R"("800x600")", "invalid type: string \"800x600\", expected struct Viewport"},
      {"largest", "[4294967295, 0]", "ok"},
      {"too large", "[4294967296, 0]", "[0]: invalid value: integer `4294967296`, expected u32"},
  });
  expect_read_outcomes<SecretRef>({
      {"foreign key", R"({"name": "x"})", "name: unknown field `name`, expected `secretRef`"},
  });

  Journey minimal = read_ok<Journey>(R"({"interval": "5m", "script": "s", "selector": {}, "timeout": "1m"})");
  EXPECT_TRUE(minimal.evidence);
  EXPECT_FALSE(minimal.browser.has_value());
  EXPECT_FALSE(minimal.desktop.has_value());
  EXPECT_TRUE(minimal.secrets.empty());
  // Seven of eight values: the missing last one is evidence, which falls back to true. The null
  // leaves browser unset, and ["app"] shows that a nested record may be an array too.
  Journey seven = read_ok<Journey>(R"(["5m", "1m", {}, null, ["app"], {}, "s"])");
  EXPECT_TRUE(seven.evidence);
  EXPECT_EQ(seven.desktop, (Desktop{"app"}));
  Browser browser = read_ok<Browser>(R"({"startUrl": "https://a"})");
  EXPECT_TRUE(browser.allowHosts.empty());
  EXPECT_FALSE(browser.viewport.has_value());
}

TEST(JourneyRecords, Writing) {
  Journey journey;
  journey.interval = "5m";
  journey.timeout = "1m";
  journey.script = "";
  journey.evidence = false;
  // The empty script and selector are written because those fields are required, whereas the unset
  // browser and desktop and the empty secrets are left out. Comparing parsed values keeps the
  // order of keys out of the check.
  EXPECT_EQ(serialize_journey(journey), Json::parse(R"({"evidence": false, "interval": "5m",
      "script": "", "selector": {}, "timeout": "1m"})"));
  journey.browser = Browser{"https://a", {}, std::nullopt};
  journey.secrets = {{"db", SecretRef{"db-password"}}};
  Json written = serialize_journey(journey);
  // An empty allowHosts is still written, but the unset viewport is not.
  EXPECT_EQ(written["browser"], Json::parse(R"({"allowHosts": [], "startUrl": "https://a"})"));
  EXPECT_EQ(written["secrets"], Json::parse(R"({"db": {"secretRef": "db-password"}})"));
}

TEST(JourneyRecords, RoundTrips) {
  // Mixes both forms on purpose: viewport and the db secret are arrays, while browser and the api
  // secret are keyed. evidence is false so that a lost value would not be hidden by the default.
  expect_round_trip<Journey>(R"({"interval": "5m", "timeout": "1m",
      "selector": {"matchLabels": {"runner": "eu"}},
      "browser": {"startUrl": "https://a", "allowHosts": ["a", "b"], "viewport": [800, 600]},
      "desktop": {"app": "calc"}, "secrets": {"db": ["db-password"], "api": {"secretRef": "k"}},
      "script": "await app.start();", "evidence": false})");
  // Calls the public entry function directly, to check that its error text starts with the path of
  // the field. The type error on interval is reported although other required fields are missing
  // as well.
  auto read = deserialize_journey(Json::parse(R"({"interval": 1})"));
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().to_string(), "interval: invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace wick
