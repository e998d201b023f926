/*
 * Checks which number is picked out of a stack text, where the 32-bit limit lies, and that digit
 * runs stop at the first character that is not an ASCII digit.
 */
#include "journey/script_error.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ScriptErrorLine, NumberAfterTheFileName) {
  struct Case {
    const char* stack;
    std::optional<std::uint32_t> line;
  };
  // The second case skips the 4 of another file and gives 7; the third has two matches and the
  // first one, 1, counts.
  const Case cases[] = {
      {"@journey.js:12:3\n", 12},
      {"f@other.js:4:1\n@journey.js:7:1", 7},
      {"@journey.js:1:1 then journey.js:9", 1},
      {"journey.js:", std::nullopt},
      {"journey.js:x", std::nullopt},
      {"no file here", std::nullopt},
      {"journey.js:4294967295", 4294967295u},
      {"journey.js:4294967296", std::nullopt},
      {"journey.js:0", 0u},
  };
  for (const Case& c : cases) EXPECT_EQ(script_error_line(c.stack), c.line) << c.stack;
}

TEST(TakeDigits, LeadingAsciiDigits) {
  EXPECT_EQ(take_digits("123abc"), "123");
  EXPECT_EQ(take_digits("abc"), "");
  EXPECT_EQ(take_digits(""), "");
  EXPECT_EQ(take_digits("\u0661"
                        "2"),
            "");  // Arabic-Indic digits are not ASCII
}

}  // namespace
}  // namespace wick
