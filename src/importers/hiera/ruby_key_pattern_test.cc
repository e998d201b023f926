/*
 * Runs a table of patterns through RubyKeyPattern and compares the reading of each, then either
 * the reason given or the keys matched. The rows cover accepted syntax, patterns Ruby refuses and
 * patterns left unread. The reason strings are compared exactly, so rewording a message in the
 * checker means changing its row here as well.
 */
#include "importers/hiera/ruby_key_pattern.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

// Each row as Ruby's Regexp reads the pattern, and the keys it matches.
TEST(RubyKeyPattern, ReadsWhatRubyReadsAlikeAndNamesTheRest) {
  using Reading = RubyKeyPattern::Reading;
  // Chosen to tell the patterns apart: two names go on with "in" after the "::", only one holds an
  // underscore, and none holds a digit.
  const std::vector<std::string> keys = {"telegraf::inputs", "telegraf::interval", "telegraf::hostname",
                                         "telegraf::metric_batch_size"};
  struct Case {
    std::string pattern;
    Reading reading;
    std::vector<std::string> matched_or_reason;  // the keys matched, or the reason as one entry
  };
  // Matched keys are listed in the order of `keys`. For "^telegraf::in.*?s" only
  // "telegraf::inputs" has an "s" after the "in", so "telegraf::interval" is left out. The "\\d"
  // row is read and matches nothing, which is why its list is empty.
  const Case cases[] = {
      {"^telegraf::", Reading::read, keys},
      {"^telegraf::in(puts|terval)$", Reading::read, {"telegraf::inputs", "telegraf::interval"}},
      {"^telegraf::(?:in|out)puts$", Reading::read, {"telegraf::inputs"}},
      {"^telegraf::\\w+_\\w+$", Reading::read, {"telegraf::metric_batch_size"}},
      {"^telegraf::[^i]", Reading::read, {"telegraf::hostname", "telegraf::metric_batch_size"}},
      {"^telegraf::in.*?s", Reading::read, {"telegraf::inputs"}},
      {"^telegraf::\\d", Reading::read, {}},
      {"^telegraf::[-a-z_]+$", Reading::read, keys},
      {"^telegraf::\\.?in|^x", Reading::read, {"telegraf::inputs", "telegraf::interval"}},
      {"^telegraf::(", Reading::refused_by_ruby, {"end pattern with unmatched parenthesis"}},
      {"^telegraf::)", Reading::refused_by_ruby, {"unmatched close parenthesis"}},
      {"^telegraf::[a", Reading::refused_by_ruby, {"premature end of char-class"}},
      {"^telegraf::\\", Reading::refused_by_ruby, {"too short escape sequence"}},
      {"^telegraf::[z-a]", Reading::refused_by_ruby, {"empty range in char class"}},
      {"^telegraf::(?i)IN", Reading::not_read, {"a group of Ruby's own (\"(?\")"}},
      {"^telegraf::in{1,2}", Reading::not_read, {"\"{\", which Ruby and this program read otherwise"}},
      {"^telegraf::\\h", Reading::not_read, {"the escape \\h"}},
      {"^telegraf::a**", Reading::not_read, {"a repetition of a repetition"}},
      {"^telegraf::a*+", Reading::not_read, {"a repetition of a repetition"}},
      {"^*telegraf", Reading::not_read, {"a repetition with nothing before it to repeat"}},
      {"^telegraf::\xc3\xa9", Reading::not_read, {"a character other than printable ASCII"}},
      {"^telegraf::[]a]", Reading::not_read, {"a bracket class that begins with \"]\""}},
  };
  for (const Case& c : cases) {
    const RubyKeyPattern pattern(c.pattern);
    EXPECT_EQ(pattern.reading(), c.reading) << c.pattern;
    // Goes by the expected reading, not the one found, since the last column holds a reason in
    // these rows and must not be compared with keys.
    if (c.reading != Reading::read) {
      EXPECT_EQ(std::vector<std::string>{pattern.reason()}, c.matched_or_reason) << c.pattern;
      continue;
    }
    std::vector<std::string> matched;
    for (const std::string& key : keys) {
      if (pattern.matches(key)) matched.push_back(key);
    }
    // The pattern is streamed so that a failure names its row; EXPECT_EQ does not stop the loop,
    // and later rows still run.
    EXPECT_EQ(matched, c.matched_or_reason) << c.pattern;
  }
}

}  // namespace
}  // namespace wick
