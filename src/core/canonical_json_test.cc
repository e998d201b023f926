/*
 * Checks that nested objects print in key order while the array keeps its element order, and that
 * 1.50 prints as 1.5.
 */
#include "core/canonical_json.h"
#include "core/json.h"

#include <gtest/gtest.h>

#include "core/json_text.h"

namespace wick {
namespace {

TEST(CanonicalJson, OrdersObjectsAtEveryDepthAndKeepsArrays) {
  Json value = Json::parse(R"({"z":[{"b":1,"a":{"y":2,"x":1.50}},3,1],"a":null})");
  EXPECT_EQ(to_json_compact(canonical_json(value)),
            R"({"a":null,"z":[{"a":{"x":1.5,"y":2},"b":1},3,1]})");
}

}  // namespace
}  // namespace wick
