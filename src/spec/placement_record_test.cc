/*
 * Checks reading and writing of Placement documents: exact outcomes for the object and array
 * forms, the values a short array leaves unset, and documents that go through a round trip.
 */
#include "spec/placement_record.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "spec/testing/read_check.h"

namespace wick {
namespace {

using testing::expect_read_outcomes;
using testing::expect_round_trip;
using testing::read_ok;

// The length in a message is the position of the first required element that is absent, not the
// number given: [{}, 2] has two elements, position 2 (`spread`) may be left out, and position 3
// (`label`) may not, hence "invalid length 3".
TEST(PlacementRecord, Reading) {
  expect_read_outcomes<Placement>({
      {"among and count only", R"([{}, 2])", "invalid length 3, expected struct Placement with 5 elements"},
      {"three elements", R"([{}, 2, "zone"])", "invalid length 3, expected struct Placement with 5 elements"},
      {"four elements", R"([{}, 2, null, {"role": "primary"}])", "ok"},
      {"label missing though the rest is given", R"({"among": {}, "count": 1, "grace": "5m", "spread": "zone"})",
       "missing field `label`"},
      {"empty label is accepted here", R"({"among": {}, "count": 1, "label": {}})", "ok"},
      {"short-form among", R"({"among": "env=prod", "count": 1, "label": {}})", "among: selector must be a table"},
      {"whole float count", R"({"among": {}, "count": 2.0, "label": {}})",
       "count: invalid type: floating point `2.0`, expected u32"},
      {"empty object", "{}", "missing field `among`"},
  });
  // The null in third place leaves `spread` unset, and `grace`, past the end of the array, is
  // unset as well.
  Placement four = read_ok<Placement>(R"([{}, 2, null, {"role": "primary"}])");
  EXPECT_FALSE(four.spread.has_value());
  EXPECT_FALSE(four.grace.has_value());
  EXPECT_EQ(four.count, 2u);
}

TEST(PlacementRecord, WritingAndRoundTrip) {
  EXPECT_EQ(serialize_placement(Placement{}), Json::parse(R"({"among": {}, "count": 0, "label": {}})"))
      << "an empty label map is still written";
  expect_round_trip<Placement>(R"({"among": {"matchExpressions": [{"key": "cpu",
      "operator": "Gt", "values": ["4"]}]}, "count": 3, "spread": "zone",
      "label": {"role": "db"}, "grace": "10m"})");
  // An empty array fails too, as `among` is required.
  EXPECT_FALSE(deserialize_placement(Json::array()));
}

}  // namespace
}  // namespace wick
