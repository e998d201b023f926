/*
 * Checks that the depth refusal names the exact bracket that passes the bound, and stays nullopt
 * for texts that are accepted or refused for another reason.
 */
#include "core/json_refusal.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/testing/nested_json.h"

namespace wick {
namespace {

TEST(JsonDepthRefusal, OnlyJsonPastTheNestingBound) {
  const struct {
    const char* name;
    std::string text;
    std::optional<std::string> refusal;
  } cases[] = {
      {"at the bound: accepted", nested_arrays(kMaxJsonDepth), std::nullopt},
      {"one past the bound", nested_arrays(kMaxJsonDepth + 1),
       "parse error at line 1, column 128: nesting deeper than 127 levels"},
      {"brackets inside strings do not count", "[\"" + std::string(200, '[') + "\"]", std::nullopt},
      {"deep on a later line", "{\"a\":\n" + nested_arrays(kMaxJsonDepth) + "}",
       "parse error at line 2, column 127: nesting deeper than 127 levels"},
      {"deep but broken: not JSON at all", nested_arrays(kMaxJsonDepth + 1) + "x", std::nullopt},
      {"deep after a byte order mark: refused for the mark", "\xEF\xBB\xBF" + nested_arrays(200), std::nullopt},
      {"plain text", "<html>busy</html>", std::nullopt},
      {"deep after a NUL that ends the text", std::string("[1]\0", 4) + nested_arrays(200), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(json_depth_refusal(c.text), c.refusal) << c.name;
    // json_refusal is compared only here, since its answer means nothing for the accepted texts
    // among the cases.
    if (c.refusal) {
      EXPECT_EQ(json_refusal(c.text), *c.refusal) << c.name;
      EXPECT_FALSE(parse_json(c.text).has_value()) << c.name;
    }
  }
}

}  // namespace
}  // namespace wick
