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

// A shell word is a token less the operators that would end a command
// pasted with it, or an assignment in a file that a shell sources.
TEST(TokenAlphabet, ShellWordsLeaveOutTheOperators) {
  EXPECT_TRUE(is_shell_word_text(""));
  EXPECT_TRUE(is_shell_word_text("wat_AZaz09-._~+/=:@!#%*[]{},?^"));
  for (char op : std::string(";&|<>()")) {
    EXPECT_TRUE(is_token_text(std::string("a") + op)) << op;
    EXPECT_FALSE(is_shell_word_text(std::string("a") + op)) << op;
  }
  EXPECT_FALSE(is_shell_word_text("a b"));
  EXPECT_FALSE(is_shell_word_text("$(id)"));
}

}  // namespace
}  // namespace wick
