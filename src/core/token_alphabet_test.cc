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
    EXPECT_FALSE(is_token_text("a" + bad + "b")) << ::testing::PrintToString(bad);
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

// In an assignment a shell expands '~' at the value's start and after
// each ':' (PATH-like lists); a service manager expands neither.
TEST(TokenAlphabet, TildesAShellExpandsInAnAssignment) {
  for (const char* expanded : {"~", "~root", "~/bin", "/bin:~/bin", "a:~", "~+"}) {
    EXPECT_TRUE(has_assignment_tilde(expanded)) << expanded;
  }
  for (const char* kept : {"", "a~b", "a~", "/home/~x", "a=~b", "a::b~"}) {
    EXPECT_FALSE(has_assignment_tilde(kept)) << kept;
  }
}

// A word pasted into advice is one a shell hands over unchanged wherever it
// stands: the first character a letter or digit, then a small set more.
// What a shell changes is outside (globs, options, comments, home
// directories, brace lists, history), and so is the rest of ASCII.
TEST(TokenAlphabet, PlainWordsAreLeftAloneByEveryShell) {
  for (const char* plain : {"k1", "42", "Tk-0_a.b:c@d+e", "0-"}) {
    EXPECT_TRUE(is_plain_word_text(plain)) << plain;
  }
  for (const char* changed :
       {"*", "t-[0-9]?", "-rf", "-5", "#x", "~root", "a~b", "t{1,2}", "t!!", "a^b", "a b", "a$b"}) {
    EXPECT_FALSE(is_plain_word_text(changed)) << changed;
  }
  for (const char* outside : {"", "_x", ".x", "a/b", "a=b", "a%b", "a,b", "a\\b", "\xc3\xa9"}) {
    EXPECT_FALSE(is_plain_word_text(outside)) << outside;
  }
}

}  // namespace
}  // namespace wick
