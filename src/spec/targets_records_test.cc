/*
 * Fixes how Targets documents are read and written, down to the wording and path of each error
 * listed. Reading cases are rows of a name, a JSON text and either "ok" or the expected error,
 * handed to a shared helper. Writing is compared as JSON values, and a round trip covers a
 * document with its fields filled in. Combinations that make no sense together are expected to
 * read well here, since reading does not judge them.
 */
#include "spec/targets_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

TEST(TargetsRecords, Reading) {
  // Members are read in sorted key order and the first failure wins; a missing `source` is
  // reported only after that, so {"max": "many"} complains about `max`. In array form [{}, "name"]
  // fills usableBy and key, the next three fields fall back to defaults, and the required source
  // at index 5 fails, hence "invalid length 5". The bound of `max` is that of u32, 4294967295, so
  // 5000000000 is too large.
  expect_read_outcomes<Targets>({
      {"source alone", R"({"source": {}})", "ok"},
      {"source missing though the rest is valid",
       R"({"attrs": {}, "key": "name", "limits": {}, "max": 5, "usableBy": {}})", "missing field `source`"},
      {"earlier failure beats the missing source", R"({"max": "many"})",
       "max: invalid type: string \"many\", expected u32"},
      {"unknown key sorting first", R"({"aaa": 1, "max": "x", "source": {}})",
       "aaa: unknown field `aaa`, expected one of `usableBy`, `key`, `attrs`, `max`, `limits`, "
       "`source`"},
      {"bad max sorting first", R"({"max": "x", "source": {}, "zzz": 1})",
       "max: invalid type: string \"x\", expected u32"},
      {"max too large", R"({"max": 5000000000, "source": {}})",
       "max: invalid value: integer `5000000000`, expected u32"},
      {"key in capitals", R"({"key": "Address", "source": {}})",
       "key: unknown variant `Address`, expected `address` or `name`"},
      {"wapi object unknown", R"({"source": {"object": "host"}})",
       "source.object: unknown variant `host`, expected `ipv4address` or `record:host`"},
      {"odd combinations are for the checks", R"({"source": {"networks": ["10.0.0.0/8"], "object": "record:host"}})",
       "ok"},
      {"hosts as an empty object", R"({"source": {"hosts": {}}})", "source.hosts: missing field `selector`"},
      {"hosts selector in short form", R"({"source": {"hosts": {"selector": "role=edge"}}})",
       "source.hosts.selector: selector must be a table"},
      {"unknown key inside hosts", R"({"source": {"hosts": {"selectr": {}}}})",
       "source.hosts.selectr: unknown field `selectr`, expected `selector`"},
      {"usable-by key of one name", R"({"source": {}, "usableBy": {"team": []}})",
       "usableBy.team: unknown field `team`, expected `teams`"},
      {"two valid elements", R"([{}, "name"])", "invalid length 5, expected struct Targets with 6 elements"},
      {"seven elements", R"([{}, "name", {}, 1, {}, {}, 1])", "invalid length 7, expected fewer elements in array"},
      {"six elements", R"([[["ops"]], "name", {}, 1, [], []])", "ok"},
      {"removed percent judged later", R"({"limits": {"removedPercent": 150}, "source": {}})", "ok"},
  });
  // The one field is required, so an empty array fails at index 0.
  expect_read_outcomes<HostsSource>({
      {"empty array", "[]", "invalid length 0, expected struct HostsSource with 1 element"},
      {"selector object by position", R"([{"matchLabels": {"a": "b"}}])", "ok"},
  });
  // Both limits are optional, so a short array is enough: [10] sets removedPercent and leaves
  // removedMin unset.
  expect_read_outcomes<TargetLimits>({{"empty array", "[]", "ok"}, {"one value", "[10]", "ok"}});

  // With only the required key given, the other members must keep the defaults of the struct.
  Targets targets = read_ok<Targets>(R"({"source": {}})");
  EXPECT_TRUE(targets.usableBy.teams.empty());
  EXPECT_EQ(targets.key, TargetKey::Address);
  EXPECT_TRUE(targets.attrs.empty());
  EXPECT_EQ(targets.max, 1000u);
  EXPECT_EQ(targets.limits, TargetLimits{});
  EXPECT_EQ(targets.source, TargetSource{});
  // Zero is a value of its own and does not fall back to 1000.
  EXPECT_EQ(read_ok<Targets>(R"({"max": 0, "source": {}})").max, 0u);
  EXPECT_EQ(read_ok<Targets>(R"({"max": 5000000, "source": {}})").max, 5000000u);
  // A variant may also be spelled as an object with the variant as its key and null as its value.
  EXPECT_EQ(read_ok<Targets>(R"({"key": {"name": null}, "source": {}})").key, TargetKey::Name);
  // The outer array is the record and the inner one its first field, the teams.
  EXPECT_EQ(read_ok<UsableBy>(R"([["a", "b"]])").teams, (std::vector<std::string>{"a", "b"}));
}

TEST(TargetsRecords, Writing) {
  Targets targets;
  // A default Targets still writes `max` and `source`: the first has no rule for leaving it out,
  // and the second is required.
  EXPECT_EQ(serialize_targets(targets), Json::parse(R"({"max": 1000, "source": {}})"))
      << "no teams, key address, no attributes and no limits are left out";
  targets.usableBy.teams = {"ops"};
  targets.key = TargetKey::Name;
  targets.limits.removedMin = 3;
  targets.source.object = WapiObject::RecordHost;
  // An optional that holds an empty HostsSource still counts as set, so `hosts` is written with an
  // empty selector.
  targets.source.hosts = HostsSource{};
  EXPECT_EQ(serialize_targets(targets), Json::parse(R"({"key": "name",
      "limits": {"removedMin": 3}, "max": 1000,
      "source": {"hosts": {"selector": {}}, "object": "record:host"},
      "usableBy": {"teams": ["ops"]}})"));
  // On its own the record keeps its empty list; inside Targets the whole `usableBy` key would be
  // gone.
  EXPECT_EQ(write_spec_value(UsableBy{}), Json::parse(R"({"teams": []})"));
}

TEST(TargetsRecords, RoundTrips) {
  // Gives a value to each field of Targets, its limits and its source, so a field dropped on the
  // way would show.
  expect_round_trip<Targets>(R"({"usableBy": {"teams": ["ops", "net"]}, "key": "name",
      "attrs": {"site": "fra"}, "max": 250, "limits": {"removedPercent": 10, "removedMin": 2},
      "source": {"connection": "ipam", "object": "ipv4address", "networkView": "default",
        "networks": ["10.0.0.0/8"], "networkAttrs": {"Site": "fra"}, "name": "*.fra",
        "dnsView": "internal", "hosts": {"selector": {"matchLabels": {"role": "edge"}}}}})");
  // The failure concerns the length of the outermost array, not a member, so the path in its cause
  // is empty. The two assertions stop the test before a missing error or a null cause is used.
  auto read = deserialize_targets(Json::parse(R"([{}, "name"])"));
  ASSERT_FALSE(read);
  const auto* cause = read.error().cause<SpecReadError>();
  ASSERT_NE(cause, nullptr);
  EXPECT_TRUE(cause->path().empty());
}

}  // namespace
}  // namespace wick
