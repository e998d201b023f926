#include "importers/beats/input_path_pattern.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Go's path matching, as Filebeat applies it to each segment.
TEST(SegmentMatches, GoPathMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Case cases[] = {
      {"abc", "abc", true},
      {"abc", "abcd", false},
      {"", "", true},
      {"", "a", false},
      {"*", "", true},
      {"*", "any.yml", true},
      {"*.yml", ".yml", true},
      {"a*", "a", true},
      {"*c", "abc", true},
      {"*x", "xxx", true},
      {"a*b*c*d", "axbxcxdxd", true},
      {"a*b?c*x", "abxbbxdbxebxczzx", true},
      {"a*b?c*x", "abxbbxdbxebxczzy", false},
      {"*/b", "a/b", true},
      {"*b", "a/b", false},
      {"a?b", "a/b", false},
      {"a?b",
       "a\xe2\x98\xba"
       "b",
       true},
      {"a???b",
       "a\xe2\x98\xba"
       "b",
       false},
      {"ab[c]", "abc", true},
      {"ab[b-d]", "abc", true},
      {"ab[e-g]", "abc", false},
      {"ab[^c]", "abc", false},
      {"ab[^e-g]", "abc", true},
      {"a[^a]b",
       "a\xe2\x98\xba"
       "b",
       true},
      {"[a-\xce\xb6]", "\xce\xb1", true},
      {"[z-a]", "m", false},
      {"[!a]", "!", true},
      {"[!a]", "b", false},
      {"[*]", "*", true},
      {"[\\-]", "-", true},
      {"[x\\-]", "z", false},
      {"[\\]a]", "]", true},
      {"a\\*b", "a*b", true},
      {"a\\*b", "axb", false},
      {"\\[", "[", true},
      // After a star, Go tries every byte, so a '?' may take one byte of a
      // character that is several.
      {"*??", "\xe2\x82\xac", true},
      {"??", "\xe2\x82\xac", false},
      // Patterns Filebeat refuses match nothing.
      {"[", "[", false},
      {"[]", "]", false},
      {"[^]", "a", false},
      {"[a-]", "a", false},
      {"[-]", "-", false},
      {"a\\", "a", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(segment_matches(c.pattern, c.name), c.matches) << c.pattern << " against " << c.name;
  }
}

TEST(IsSegmentPattern, StarQuestionMarkBracketOrBackslash) {
  for (const char* text : {"*.yml", "a?", "[ab]", "a\\b"}) EXPECT_TRUE(is_segment_pattern(text)) << text;
  for (const char* text : {"inputs.d", "a]b", "a-b", "{a,b}", ""}) EXPECT_FALSE(is_segment_pattern(text)) << text;
}

}  // namespace
}  // namespace wick
