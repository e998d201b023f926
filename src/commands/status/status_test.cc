/*
 * Checks that the rows come out by path although the overlay names c.toml first, and that an empty
 * overlay gives an empty array.
 */
#include <gtest/gtest.h>

#include "commands/status/status_family.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

TEST(StatusRows, InPathOrder) {
  const SpecTree base{{"a.toml", "x\n"}, {"b.toml", "y\n"}};
  // A nullopt entry stands for a deleted path.
  const Overlay overlay{{"c.toml", "z\n"}, {"a.toml", "x2\n"}, {"b.toml", std::nullopt}};
  EXPECT_EQ(to_json_compact(status_rows(overlay, base)),
            R"([{"change":"modified","path":"a.toml"},{"change":"deleted","path":"b.toml"},)"
            R"({"change":"added","path":"c.toml"}])");
  EXPECT_EQ(to_json_compact(status_rows({}, base)), "[]");
}

}  // namespace
}  // namespace wick
