/*
 * Checks check_label_regex with two tables and one random comparison. The first table pairs
 * accepted patterns with whether their anchored form matches the empty text. The second pairs
 * patterns with a fragment of the expected refusal, or nullptr where the pattern must pass. The
 * last test builds patterns from small pieces and takes RE2's match of the anchored form as the
 * reference answer.
 */
#include "promql/label_regex.h"

#include <random>
#include <string>

#include <gtest/gtest.h>
#include <re2/re2.h>

namespace wick::promql {
namespace {

std::string repeated(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

std::string nested(std::string_view open, std::string_view inner, std::string_view close, int depth) {
  return repeated(open, depth) + std::string(inner) + repeated(close, depth);
}

TEST(CheckLabelRegex, WhetherTheAnchoredFormMatchesTheEmptyText) {
  struct Case {
    const char* pattern;
    bool empty;
  };
  // On empty text there is no word character on either side, so \b fails and \B holds. The negated
  // full range is a class without members, so it can't match, while [^a]* may take no character.
  // In (?:a|b|)+ the one required round can use the empty alternative.
  const Case cases[] = {
      {"", true},          {"a", false},
      {"a*", true},        {"a+", false},
      {"a?", true},        {"a{0}", true},
      {"a{0,2}", true},    {"a{1,}", false},
      {"a|", true},        {"|a", true},
      {"(a|b)c", false},   {"(a*)(b?)", true},
      {"(?:)", true},      {"()", true},
      {"^$", true},        {"\\A\\z", true},
      {"\\b", false},      {"\\B", true},
      {"(?m)^$", true},    {".", false},
      {"[^a]*", true},     {"\\pL{0}", true},
      {"\\Q\\E", true},    {"\\Qa\\E", false},
      {"(?i)", true},      {"[^\\x00-\\x{10FFFF}]", false},
      {"(?:a|b|)+", true}, {"x*?", true},
  };
  for (const Case& c : cases) {
    auto checked = check_label_regex(c.pattern);
    // ASSERT, since the next line dereferences the result, which holds a value only on success.
    ASSERT_TRUE(checked.ok()) << c.pattern << ": " << checked.error().to_string();
    EXPECT_EQ(*checked, c.empty) << c.pattern;
  }
}

// Go's parser takes the pattern as written as well as anchored, and has
// limits of its own: one case of each refusal, with its reason. Where the
// limits lie is compared with promtool in promtool_verdicts_test.cc.
TEST(CheckLabelRegex, RefusesWhatGoRefuses) {
  struct Case {
    const char* name;
    std::string pattern;
    const char* refusal;  // nullptr: accepted
  };
  // The repeat case multiplies nested counts: 100 times 11 is 1100, above the limit of 1000, while
  // \pL{1000} sits exactly on it. 999 capturing groups around a literal reach 1000 levels, and the
  // anchored form adds another.
  const Case cases[] = {
      {"unmatched parentheses inside the anchoring group", "a)|(b", "unexpected ): a)|(b"},
      {"unmatched parentheses, either order", ")*(", "unexpected ): )*("},
      {"a capture name beyond ASCII", "(?P<\xC3\xA9>x)", "invalid named capture group: (?P<\xC3\xA9>"},
      {"a capture name of ASCII word characters", "(?P<a_1>x)", nullptr},
      {"a script newer than Unicode 13", "\\p{Toto}", "invalid character class range: \\p{Toto}"},
      {"a newer script inside a class, negated", "[\\p{^Kawi}]", "invalid character class range: \\p{^Kawi}"},
      {"any byte", "a\\C", "invalid escape sequence \\C"},
      {"any byte quoted is text", "\\Q\\C\\E", nullptr},
      {"too deep", nested("(", "a", ")", 999), "expression nests too deeply"},
      {"non-capturing groups add no height", nested("(?:", "a", ")", 5000), nullptr},
      {"a large class repeated, compiled small", "(?:\\pL{1000})*", nullptr},
      {"too many repeats", "(?:a{100}){11}", "invalid repetition size"},
      {"too large a program", "(?:" + repeated("a*", 1119) + "){1000}", "expression too large"},
      {"too many runes", nested("(?:", repeated("a", 1024), ")", 10922), "expression too large"},
      {"a syntax error of RE2's", "a{2}{3}", "bad repetition operator"},
  };
  for (const Case& c : cases) {
    auto checked = check_label_regex(c.pattern);
    if (!c.refusal) {
      EXPECT_TRUE(checked.ok()) << c.name << ": " << checked.error().to_string();
    } else {
      ASSERT_FALSE(checked.ok()) << c.name;
      // Looks for a fragment, so the message may carry more text around the reason.
      EXPECT_NE(checked.error().to_string().find(c.refusal), std::string::npos)
          << c.name << ": " << checked.error().to_string();
    }
  }
}

// Random patterns over the syntax: wherever RE2 compiles the anchored form,
// its match of the empty text agrees.
TEST(CheckLabelRegex, EmptyTextAgreesWithRe2) {
  // Each atom must be one check_label_regex accepts where RE2 does. Adding \C, which it refuses,
  // would trip the ASSERT in the loop.
  const char* atoms[] = {"a",     "b",       ".",      "\\d",  "\\pL", "[a]", "[^a]",   "[Aa]",
                         "\\x41", "\\Qa\\E", "\\Q\\E", "\\A",  "\\z",  "\\b", "\\B",    "^",
                         "$",     "(?i)",    "(?m)",   "(?:)", "()",   "|",   "\\p{Zl}"};
  // The empty string is listed twice, so two draws in ten leave the piece unrepeated.
  const char* repeats[] = {"", "", "*", "+", "?", "{2}", "{0}", "{0,1}", "{1,}", "*?"};
  // The fixed seed makes a failure repeatable with the same standard library.
  std::mt19937 random(35);
  int compared = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string pattern;
    // Has one entry per group still open; the size matters, the values don't.
    std::vector<int> open;
    for (int k = std::uniform_int_distribution<int>(1, 8)(random); k > 0; --k) {
      const int choice = std::uniform_int_distribution<int>(0, 9)(random);
      if (choice == 0) {
        pattern += "(?:";
        open.push_back(1);
      } else if (choice == 1 && !open.empty()) {
        // With no group open, choice 1 falls to the atom branch, so a stray ")" can't arise.
        pattern += ")";
        pattern += repeats[random() % std::size(repeats)];
        open.pop_back();
      } else {
        pattern += atoms[random() % std::size(atoms)];
        pattern += repeats[random() % std::size(repeats)];
      }
    }
    for (; !open.empty(); open.pop_back()) pattern += ")";
    RE2::Options options;
    // Random pieces often form invalid patterns, such as a repeat with nothing before it, and RE2
    // would log each one.
    options.set_log_errors(false);
    const RE2 re("^(?:" + pattern + ")$", options);
    auto checked = check_label_regex(pattern);
    // The comparison runs one way: what RE2 compiles must be accepted, while patterns it refuses
    // are skipped.
    if (!re.ok()) continue;
    ASSERT_TRUE(checked.ok()) << pattern << ": " << checked.error().to_string();
    EXPECT_EQ(*checked, RE2::FullMatch("", re)) << pattern;
    ++compared;
  }
  // Keeps the test from passing emptily if RE2 came to refuse most of the 3000 patterns.
  EXPECT_GT(compared, 1000);
}

}  // namespace
}  // namespace wick::promql
