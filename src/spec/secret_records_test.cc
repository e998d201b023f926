/*
 * Pins down how Secret records are read, refused and written. Tables of JSON inputs are matched
 * with "ok" or the exact error text, whose prefix is the path to the refused value. Further cases
 * look at the defaults left in the record and at the JSON written back.
 */
#include "spec/secret_records.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

TEST(SecretRecords, Reading) {
  // In the array form a missing optional field is skipped, so [] passes index 0 (minAssurance) and
  // fails at index 1 (grant), hence "invalid length 1". Missing fields and short arrays are
  // refused by the record itself, so at the top level their messages carry no path.
  expect_read_outcomes<Secret>({
      {"empty object", "{}", "missing field `grant`"},
      {"empty array fails at the grant", "[]", "invalid length 1, expected struct Secret with 4 elements"},
      {"assurance alone", R"(["high"])", "invalid length 1, expected struct Secret with 4 elements"},
      {"assurance and grant", R"(["high", {}])", "ok"},
      {"assurance in capitals", R"({"grant": {}, "minAssurance": "HIGH"})",
       "minAssurance: unknown variant `HIGH`, expected `low` or `high`"},
      {"null assurance", R"({"grant": {}, "minAssurance": null})",
       "minAssurance: invalid type: null, expected string or map"},
      {"short-form grant", R"({"grant": "team=db"})", "grant: selector must be a table"},
      {"charset with content", R"({"constraints": {"charset": {"any": {}}}, "grant": {}})",
       "constraints.charset.any: invalid type: map, expected unit"},
      {"charset of two members", R"({"constraints": {"charset": {"any": null,
           "printable": null}}, "grant": {}})",
       "constraints.charset: invalid value: map, expected map with a single key"},
      {"charset a number", R"({"constraints": {"charset": 5}, "grant": {}})",
       "constraints.charset: invalid type: integer `5`, expected string or map"},
      {"source path a number", R"({"grant": {}, "source": {"connection": "c", "path": 1}})",
       "source.path: invalid type: integer `1`, expected a string"},
  });
  // The bounds of a u32: 4294967295 is the largest accepted, and one more or a negative is an
  // invalid value. A fraction is refused as a wrong type instead.
  expect_read_outcomes<SecretConstraints>({
      {"negative length", R"({"maxLength": -1})", "maxLength: invalid value: integer `-1`, expected u32"},
      {"length too large", R"({"maxLength": 4294967296})",
       "maxLength: invalid value: integer `4294967296`, expected u32"},
      {"fractional length", R"({"maxLength": 12.5})", "maxLength: invalid type: floating point `12.5`, expected u32"},
      {"largest length", R"({"maxLength": 4294967295})", "ok"},
  });
  // Members are read before missing keys are judged, so key and path are both accepted before
  // connection is reported. In the array, "c" fills connection and the required path at index 1 is
  // past the end.
  expect_read_outcomes<SecretSource>({
      {"path and key only", R"({"key": "k", "path": "p"})", "missing field `connection`"},
      {"array of one text", R"(["c"])", "invalid length 1, expected struct SecretSource with 3 elements"},
  });

  Secret secret = read_ok<Secret>(R"({"grant": {}})");
  EXPECT_EQ(secret.minAssurance, Assurance::Low);
  EXPECT_FALSE(secret.constraints.has_value()) << "no constraints is not default constraints";
  // An enumeration is also accepted as a map with a single key whose content is null.
  EXPECT_EQ(read_ok<Secret>(R"({"grant": {}, "minAssurance": {"high": null}})").minAssurance, Assurance::High);
  // An empty array is enough here because this record has no required field.
  SecretConstraints constraints = read_ok<SecretConstraints>("[]");
  EXPECT_EQ(constraints.charset, Charset::Any);
  EXPECT_FALSE(constraints.maxLength.has_value());
  // An empty object makes the optional present and filled with defaults, unlike the absent
  // constraints above.
  auto from_object = read_ok<Secret>(R"({"constraints": {}, "grant": {}})");
  ASSERT_TRUE(from_object.constraints.has_value());
  EXPECT_EQ(from_object.constraints->charset, Charset::Any);
}

TEST(SecretRecords, WritingAndRoundTrip) {
  // The default rule leaves out only unset optionals and empty lists and maps. An empty grant and
  // a default assurance are neither, so both are written.
  EXPECT_EQ(serialize_secret(Secret{}), Json::parse(R"({"grant": {}, "minAssurance": "low"})"));
  Secret secret;
  // Set but all default: the object is still written, with charset in it and the unset maxLength
  // left out.
  secret.constraints = SecretConstraints{};
  EXPECT_EQ(serialize_secret(secret)["constraints"], Json::parse(R"({"charset": "any"})"));
  expect_round_trip<Secret>(R"({"minAssurance": "high", "grant": {"matchLabels": {"team": "db"}},
      "constraints": {"charset": "printable", "maxLength": 64},
      "source": {"connection": "vault", "path": "kv/db", "key": "password"}})");
  // Even the entry point refuses an object without grant, though a default Secret can be written.
  EXPECT_FALSE(deserialize_secret(Json::object()));
}

}  // namespace
}  // namespace wick
