/*
 * Checks that string_items picks the strings of an array in order, the empty one included, and
 * gives none for other values.
 */
#include "core/json.h"
#include "output/string_items.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(StringItems, KeepsOnlyStrings) {
  EXPECT_EQ(string_items(Json::parse(R"(["a", 1, null, {"b": "c"}, ["d"], "", "e"])")),
            (std::vector<std::string>{"a", "", "e"}));
  EXPECT_TRUE(string_items(Json::parse(R"("a")")).empty());
  EXPECT_TRUE(string_items(Json()).empty());
}

}  // namespace
}  // namespace wick
