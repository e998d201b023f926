#include "importers/go_underscores.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Where Go's number parsers take a '_': between digits, or after a base
// prefix; never first, last, doubled or beside anything else.
TEST(GoUnderscores, BetweenDigitsOrAfterABasePrefix) {
  for (const char* taken : {"1_000", "-1_0", "+0x_1F", "0X1_f", "0b_1_0", "0o7_7", "0o_7", "0_7", ".5_5", ".5_5e1_0",
                            "1_0.2_5", "", "1.5e3", "abc"}) {
    EXPECT_TRUE(go_underscores_ok(taken)) << taken;
  }
  for (const char* refused :
       {"_1", "1_", "1__0", "-_1", "0x_", "0_x1", "._5", ".5_", ".5__5", "1_.5", "1._5", "1e_5", "0b1_2_", "1_a"}) {
    EXPECT_FALSE(go_underscores_ok(refused)) << refused;
  }
}

}  // namespace
}  // namespace wick
