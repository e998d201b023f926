/*
 * Runs one table of texts through the parser, an empty optional standing for refusal.
 */
#include "core/decimal_u32.h"

#include <optional>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(ParseDecimalU32, DigitsWithinTheRangeOnly) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> value;
  };
  // 4294967295 and 4294967296 pin the limit from both sides; the long run of nines would overflow
  // even 64 bits if the range were tested only at the end.
  const Case cases[] = {
      {"0", 0u},
      {"007", 7u},
      {"+12", 12u},
      {"4294967295", 4294967295u},
      {"4294967296", std::nullopt},
      {"99999999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"++1", std::nullopt},
      {"-0", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1x", std::nullopt},
      {"0x10", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_decimal_u32(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace wick
