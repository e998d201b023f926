/*
 * Pins down how Usage records are read and written: which documents are accepted, the exact text
 * and path of each refusal, and which empty values survive writing. Reading is checked through
 * tables of cases, writing by comparing against parsed JSON, and a full document then goes through
 * both directions.
 */
#include "spec/usage_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

// Each case holds a label, the JSON text and the outcome, where "ok" means accepted. Missing
// fields are reported in table order, so {} names selector first. Paths in array documents are
// indexes: [3][1][1][0] is products, the second product, its match field, the first pattern.
TEST(UsageRecords, Reading) {
  expect_read_outcomes<Usage>({
      {"empty object", "{}", "missing field `selector`"},
      {"selector alone", R"({"selector": {}})", "missing field `interval`"},
      {"selector and interval", R"({"interval": "1h", "selector": {}})", "missing field `port`"},
      {"two elements", R"([{}, "1h"])", "invalid length 2, expected struct Usage with 6 elements"},
      {"null web is absent", R"({"interval": "1h", "port": 9000, "selector": {}, "web": null})", "ok"},
      {"null apps", R"({"apps": null, "interval": "1h", "port": 9000, "selector": {}})",
       "apps: invalid type: null, expected struct UsageApps"},
      {"port too large", R"([{}, "1h", 65536])", "[2]: invalid value: integer `65536`, expected u16"},
      {"negative port", R"([{}, "1h", -1])", "[2]: invalid value: integer `-1`, expected u16"},
      {"fractional port", R"([{}, "1h", 8080.5])", "[2]: invalid type: floating point `8080.5`, expected u16"},
      {"whole float port", R"([{}, "1h", 8080.0])", "[2]: invalid type: floating point `8080.0`, expected u16"},
      {"largest port", R"([{}, "1h", 65535])", "ok"},
      {"short-form selector", R"({"interval": "1h", "port": 1, "selector": "os=linux"})",
       "selector: selector must be a table"},
      {"second product's first pattern", R"([{}, "1h", 1, [["a", ["x"]], ["b", [7]]]])",
       "[3][1][1][0]: invalid type: integer `7`, expected a string"},
      {"idle threshold a number", R"({"interval": "1h", "port": 1, "selector": {},
           "web": {"domains": [], "idleThreshold": 5}})",
       "web.idleThreshold: invalid type: integer `5`, expected a string"},
      {"foreign key", R"({"ports": 1})",
       "ports: unknown field `ports`, expected one of `selector`, `interval`, `port`, `products`, "
       "`apps`, `web`"},
  });
  // Required means present, not filled: an empty match passes, a missing one does not.
  expect_read_outcomes<Product>({
      {"match missing", R"({"name": "office"})", "missing field `match`"},
      {"empty match", R"({"match": [], "name": "office"})", "ok"},
      {"one text", R"(["office"])", "invalid length 1, expected struct Product with 2 elements"},
  });
  expect_read_outcomes<UsageWeb>({
      {"domains missing", R"({"idleThreshold": "5m"})", "missing field `domains`"},
      {"empty array", "[]", "invalid length 0, expected struct UsageWeb with 2 elements"},
  });

  // The array stops after port, the last required field, and must equal the keyed form. The fields
  // left out keep their defaults: apps is an empty record, while web holds no value at all.
  Usage three = read_ok<Usage>(R"([{}, "1h", 9000])");
  Usage keyed = read_ok<Usage>(R"({"interval": "1h", "port": 9000, "selector": {}})");
  EXPECT_EQ(three, keyed);
  EXPECT_EQ(keyed.apps, UsageApps{});
  EXPECT_FALSE(keyed.web.has_value());
  EXPECT_TRUE(keyed.products.empty());
}

TEST(UsageRecords, WritingAndRoundTrip) {
  Usage usage;
  usage.interval = "1h";
  usage.port = 9000;
  Json written = serialize_usage(usage);
  // Empty products and an absent web are left out, yet apps is written as {} although nothing in
  // it is set.
  EXPECT_EQ(written, Json::parse(R"({"apps": {}, "interval": "1h", "port": 9000,
      "selector": {}})"));
  // JSON equality treats signed and unsigned 9000 as equal, so the stored kind needs a check of
  // its own.
  EXPECT_TRUE(written["port"].is_number_unsigned());
  // Now web and a product exist with empty lists. Both lists must appear as [], since domains and
  // match are always written, while the unset idleThreshold stays out.
  usage.web = UsageWeb{};
  usage.products = {Product{"office", {}}};
  written = serialize_usage(usage);
  EXPECT_EQ(written["web"], Json::parse(R"({"domains": []})"));
  EXPECT_EQ(written["products"], Json::parse(R"([{"match": [], "name": "office"}])"));
  // Sets every field of the four records, so a field lost in either direction shows up.
  expect_round_trip<Usage>(R"({"selector": {"matchLabels": {"os": "windows"}}, "interval": "2h",
      "port": 9100, "products": [{"name": "office", "match": ["winword*", "excel*"]}],
      "apps": {"unmapped": "bucket"}, "web": {"domains": ["example.com"], "idleThreshold": "5m"}})");
  EXPECT_FALSE(deserialize_usage(Json::object()));
}

}  // namespace
}  // namespace wick
