/*
 * Checks enumeration reading with the sample type Tone: a table pairs JSON texts with the exact
 * outcome, and a second test checks the variant returned and the conversions to and from names.
 */
#include "spec/enum_reader.h"

#include <gtest/gtest.h>

#include "spec/testing/read_check.h"
#include "spec/testing/sample_records.h"

namespace wick {
namespace {

using testing::Tone;

TEST(EnumReader, ReadsBothForms) {
  // The order of the checks shows in the messages: `{"x": null, "y": null}` is refused for its
  // size, not for its unknown names. The `low: ` prefix marks an error below the variant name.
  testing::expect_read_outcomes<Tone>({
      {"text form", "\"high\"", "ok"},
      {"object form", R"({"low": null})", "ok"},
      {"capitalised name", "\"High\"", "unknown variant `High`, expected `low` or `high`"},
      {"object form, unknown name", R"({"Low": null})", "unknown variant `Low`, expected `low` or `high`"},
      {"empty object", "{}", "invalid value: map, expected map with a single key"},
      {"two members, neither a name", R"({"x": null, "y": null})",
       "invalid value: map, expected map with a single key"},
      {"two valid members", R"({"high": null, "low": null})", "invalid value: map, expected map with a single key"},
      {"content under a unit variant", R"({"low": {}})", "low: invalid type: map, expected unit"},
      {"number", "5", "invalid type: integer `5`, expected string or map"},
      {"null", "null", "invalid type: null, expected string or map"},
      {"array", "[\"low\"]", "invalid type: sequence, expected string or map"},
  });
}

TEST(EnumReader, GivesTheVariantByPosition) {
  EXPECT_EQ(testing::read_ok<Tone>("\"high\""), Tone::kHigh);
  EXPECT_EQ(testing::read_ok<Tone>(R"({"low": null})"), Tone::kLow);
  EXPECT_EQ(enum_name(Tone::kHigh), "high");
  auto named = enum_from_name<Tone>("low");
  ASSERT_TRUE(named);
  EXPECT_EQ(*named, Tone::kLow);
  // A name must match in full; the beginning of `low` is not accepted.
  EXPECT_FALSE(enum_from_name<Tone>("lo"));
}

}  // namespace
}  // namespace wick
