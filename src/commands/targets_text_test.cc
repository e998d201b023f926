/*
 * Checks the exact table text of format_targets, each case's JSON being parsed and rendered in one
 * loop.
 */
#include "core/json.h"
#include "commands/targets_text.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(FormatTargets, Golden) {
  struct Case {
    const char* name;
    const char* targets;
    const char* text;
  };
  // In the second case Z (0x5A) sorts before b (0x62), and the bytes of ß (0xC3 0x9F) come last;
  // sorting after upper-casing would give B, N, SS, Z. The attrs array and the bare string still
  // give rows, but no columns.
  const Case cases[] = {
      {"attribute columns from every target",
       R"([{"key": "k1", "address": "10.0.0.1", "name": "a", "attrs": {"zone": "eu"}},
           {"key": "k2", "address": "10.0.0.2", "attrs": {"rack": "r1", "zone": "us"}}])",
       "KEY  ADDRESS   NAME  RACK  ZONE\n"
       "k1   10.0.0.1  a     -     eu\n"
       "k2   10.0.0.2  -     r1    us\n"},
      {"columns sorted by the names' bytes, headers upper-cased after",
       R"([{"attrs": {"b": "1", "ß": "3", "Z": "2", "n": 7}}, {"attrs": ["x"]}, "t"])",
       "KEY  ADDRESS  NAME  Z  B  N  SS\n"
       "-    -        -     2  1  -  3\n"
       "-    -        -     -  -  -  -\n"
       "-    -        -     -  -  -  -\n"},
      {"no targets", "[]", "KEY  ADDRESS  NAME\n"},
      {"not an array", R"({"attrs": {"zone": "eu"}})", "KEY  ADDRESS  NAME\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_targets(Json::parse(c.targets)), c.text) << c.name;
}

}  // namespace
}  // namespace wick
