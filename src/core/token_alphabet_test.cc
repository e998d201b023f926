#include "core/token_alphabet.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(TokenAlphabet, PrintableAsciiWithoutWhatEndsQuotesOrExpands) {
  EXPECT_TRUE(is_token_text(""));
  EXPECT_TRUE(is_token_text("wkt_AZaz09-._~+/=:@!#%&*()[]{}<>,;?^|"));
  const std::vector<std::string> outside = {" ",
                                            "\t",
                                            "\n",
                                            "\r",
                                            "\"",
                                            "'",
                                            "\\",
                                            "$",
                                            "`",
                                            "\x7f",
                                            "\x1b",
                                            "\xc2\x9b",
                                            "\xe2\x80\xa8",
                                            std::string(1, '\0')};
  for (const std::string& bad : outside) {
    EXPECT_FALSE(is_token_text("a" + bad + "b")) << testing::PrintToString(bad);
  }
}

}  // namespace
}  // namespace wick
