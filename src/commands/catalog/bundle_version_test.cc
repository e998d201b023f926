/*
 * Checks the order of bundle versions in two ways. A table of pairs fixes which text ranks lower,
 * and a random test checks the laws that sorting relies on. Both go through bundle_version_less
 * alone, so the parsing of versions and the fallback to bytes are covered with it.
 */
#include "commands/catalog/bundle_version.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace wick {
namespace {

TEST(BundleVersionOrder, RanksLowerFirst) {
  struct Case {
    const char* name;
    const char* lower;
    const char* higher;
  };
  // Several pairs differ in one rule only. For "+1" and "+01" the values are equal once leading
  // zeros are dropped, so the lengths 1 and 2 decide. The huge build numbers are compared as digit
  // strings, by length first, so they cannot overflow.
  const Case cases[] = {
      {"numbers, not text", "1.9.0", "1.10.0-rc.1"},
      {"a release above its pre-release", "1.10.0-rc.1", "1.10.0"},
      {"major first", "1.99.99", "2.0.0"},
      {"numeric pre-release identifiers by value", "1.2.3-alpha.9", "1.2.3-alpha.10"},
      {"more identifiers rank higher", "1.2.3-alpha", "1.2.3-alpha.1"},
      {"digits below letters", "1.2.3-1", "1.2.3-alpha"},
      {"letters in ASCII order", "1.2.3-Beta", "1.2.3-alpha"},
      {"no build below some build", "1.2.3", "1.2.3+0"},
      {"build digits by value", "1.2.3+2", "1.2.3+10"},
      {"build: 0 < 00", "1.2.3+0", "1.2.3+00"},
      {"build: 00 < 1", "1.2.3+00", "1.2.3+1"},
      {"build: 1 < 01", "1.2.3+1", "1.2.3+01"},
      {"build: 01 < 001", "1.2.3+01", "1.2.3+001"},
      {"build: 001 < 2", "1.2.3+001", "1.2.3+2"},
      {"build: digits below letters", "1.2.3+9", "1.2.3+a"},
      {"build: shorter list lower", "1.2.3+a", "1.2.3+a.0"},
      {"build only settles equal precedence", "1.2.3-rc.1+zzz", "1.2.3+0"},
      {"build of huge digits", "1.0.0+99999999999999999999999", "1.0.0+100000000000000000000000"},
      {"non-versions by bytes", "latest", "nightly"},
      {"non-versions: a prefix lower", "1.2", "1.2.0-x.01"},
      {"non-versions: bytes unsigned", "z", "\xC3\xA9"},
      {"any version above any non-version", "nightly", "0.1.0"},
      {"a leading zero is no version", "v9", "0.0.1"},
      {"a leading zero is no version (numeric)", "01.0.0", "0.0.0"},
  };
  // Both directions are asked, since a comparator that answered true for both would pass the first
  // check alone.
  for (const Case& c : cases) {
    EXPECT_TRUE(bundle_version_less(c.lower, c.higher)) << c.name;
    EXPECT_FALSE(bundle_version_less(c.higher, c.lower)) << c.name;
  }
}

// Version-like texts from a small alphabet, so that equal, prefix and mixed
// texts meet often.
std::string random_version_text(std::mt19937& rng) {
  // As a core number, "01" or "00" makes the whole text a non-version, so both groups come up here
  // as well.
  static const char* const kNumbers[] = {"0", "1", "2", "10", "01", "00", "18446744073709551615"};
  static const char* const kIdents[] = {"0", "1", "01", "001", "10", "a", "alpha", "B", "rc", "x-y"};
  auto pick = [&](auto& list) { return std::string(list[rng() % std::size(list)]); };
  // About one text in five is taken from a list of near misses and plain words, among them the
  // empty text.
  if (rng() % 5 == 0) {
    static const char* const kOther[] = {"latest", "nightly", "1.2", "1.2.0.", "v1.2.3", "", " 1.2.3", "1.2.3-"};
    return pick(kOther);
  }
  std::string text = pick(kNumbers) + "." + pick(kNumbers) + "." + pick(kNumbers);
  if (rng() % 2) {
    text += "-" + pick(kIdents);
    while (rng() % 3 == 0) text += "." + pick(kIdents);
  }
  if (rng() % 2) {
    text += "+" + pick(kIdents);
    while (rng() % 3 == 0) text += "." + pick(kIdents);
  }
  return text;
}

// std::sort and std::stable_sort need a strict weak order; a comparator that
// is not one makes them undefined.
TEST(BundleVersionOrder, IsAStrictWeakOrderOverRandomTexts) {
  // A fixed seed gives the same texts on each run, so a failure can be repeated.
  std::mt19937 rng(20240501);
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(random_version_text(rng));
  // Irreflexive: no text ranks below itself.
  for (const std::string& t : texts) EXPECT_FALSE(bundle_version_less(t, t)) << t;
  // Equivalent means that neither ranks below the other, which is how the sort functions see a
  // tie.
  auto equivalent = [](const std::string& a, const std::string& b) {
    return !bundle_version_less(a, b) && !bundle_version_less(b, a);
  };
  // All triples of 3000 texts would be 27 billion, so a sample is drawn.
  for (int i = 0; i < 60000; ++i) {
    const std::string& a = texts[rng() % texts.size()];
    const std::string& b = texts[rng() % texts.size()];
    const std::string& c = texts[rng() % texts.size()];
    if (bundle_version_less(a, b) && bundle_version_less(b, c)) {
      EXPECT_TRUE(bundle_version_less(a, c)) << a << " < " << b << " < " << c;
    }
    // Ties must be transitive too; a strict weak order asks for more than a transitive "less".
    if (equivalent(a, b) && equivalent(b, c)) {
      EXPECT_TRUE(equivalent(a, c)) << a << " ~ " << b << " ~ " << c;
    }
    if (bundle_version_less(a, b)) {
      EXPECT_FALSE(bundle_version_less(b, a)) << a << " / " << b;
    }
  }
}

}  // namespace
}  // namespace wick
