/*
 * Checks which viewport texts parse and which are refused, and that a Viewport record gives the
 * same JSON as the matching option text.
 */
#include "commands/journey/viewport.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "grammar/usage_error.h"
#include "spec/journey_records.h"

namespace wick {
namespace {

TEST(ParseViewport, Accepted) {
  struct Case {
    const char* text;
    std::uint32_t width;
    std::uint32_t height;
  };
  // 4294967295 is the largest unsigned 32-bit value, and a width of 0 passes because no minimum is
  // set.
  for (const Case& c : std::vector<Case>{{"1280x800", 1280, 800},
                                         {"1280X800", 1280, 800},
                                         {"+1280x+800", 1280, 800},
                                         {"0x4294967295", 0, 4294967295u},
                                         {"007x8", 7, 8}}) {
    auto got = parse_viewport(c.text);
    // A failed parse must stop the test here, since the next line dereferences the result.
    ASSERT_TRUE(got) << c.text;
    EXPECT_EQ(*got, (Json{{"height", c.height}, {"width", c.width}})) << c.text;
  }
}

TEST(ParseViewport, RefusedWithTheWholeText) {
  // 4294967296 is one past the 32-bit range, and "-0" shows that a minus sign is refused even on
  // zero.
  for (const char* text :
       {"1280*800", "x800", "1280x", "-1x800", "+x8", "1x2x3", "1 x2", "1x4294967296", "", "1280", "1x-0"}) {
    auto got = parse_viewport(text);
    ASSERT_FALSE(got) << text;
    EXPECT_NE(got.error().cause<UsageError>(), nullptr) << text;
    EXPECT_EQ(got.error().to_string(), "--viewport " + std::string(text) + ": expected WIDTHxHEIGHT");
  }
}

TEST(ViewportToJson, SameShapeAsTheOption) {
  EXPECT_EQ(viewport_to_json(Viewport{1024, 768}), *parse_viewport("1024x768"));
}

}  // namespace
}  // namespace wick
