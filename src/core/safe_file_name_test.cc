/*
 * Runs a table of names through safe_file_name with one fallback, then checks safe_name_chars
 * alone on a name with a leading dot.
 */
#include "core/safe_file_name.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(SafeFileName, HostileNamesBecomeHarmlessOnes) {
  struct Case {
    const char* what;
    // A std::string, so that the NUL row can hold all three of its bytes; a plain C string would
    // end at the NUL.
    std::string name;
    std::string file;
  };
  const Case cases[] = {
      {"plain", "diag-1_a.zip", "diag-1_a.zip"},
      {"line feed and carriage return", "a\nb\rc.zip", "a_b_c.zip"},
      {"quotes and a command substitution", "\"x'$(id)`.zip", "_x___id__.zip"},
      {"ESC sequence", "\x1b[2Jx", "__2Jx"},
      {"OSC 52", "\x1b]52;c;aGk=\x07", "__52_c_aGk__"},
      {"U+009B, each byte", "\xc2\x9bx", "__x"},
      {"path separators", "a/../b\\c", "a_.._b_c"},
      {"a parent directory first", "../a", "fallback.zip"},
      {"a leading dot", ".bashrc", "fallback.zip"},
      {"dot", ".", "fallback.zip"},
      {"dot-dot", "..", "fallback.zip"},
      {"empty", "", "fallback.zip"},
      {"a leading control is no dot", "\x01.x", "_.x"},
      {"NUL", std::string("a\0b", 3), "a_b"},
  };
  for (const Case& c : cases) EXPECT_EQ(safe_file_name(c.name, "fallback.zip"), c.file) << c.what;
  // '/' is replaced but the dot stays, since the fallback is chosen in safe_file_name.
  EXPECT_EQ(safe_name_chars(".x/"), ".x_") << "the characters alone keep a leading dot";
}

}  // namespace
}  // namespace wick
