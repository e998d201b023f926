/*
 * Tables of texts and verdicts for the checks in core/names.h. Many cases sit at the edge of a
 * rule: the longest text that passes beside one a character longer, or a character that is allowed
 * inside but not at an end. A failed case prints its text, which serves as its name.
 */
#include "core/names.h"

#include <string>

#include <gtest/gtest.h>

namespace wick {
namespace {

struct Case {
  std::string text;
  bool valid;
};

// The two ends differ for a slug: "team-" passes, "-team" does not. The accented letter fails
// because its bytes are not ASCII.
TEST(Names, Slug) {
  const Case cases[] = {
      {"", false},
      {"team", true},
      {"team-", true},
      {"-team", false},
      {"a1-b2", true},
      {"9lives", true},
      {"Team", false},
      {"te_am", false},
      {std::string(63, 'a'), true},
      {std::string(64, 'a'), false},
      {"t\u00e9am", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_slug(c.text), c.valid) << c.text;
}

TEST(Names, ObjectNameOfOrdinaryKinds) {
  const Case cases[] = {
      {"", false},
      {"a", true},
      {"a.b-c", true},
      {"a..b", true},
      {"a--b", true},
      {"a.", false},
      {".a", false},
      {"-a", false},
      {"a-", false},
      {"My-app", false},
      {"a_b", false},
      {"0", true},
      {std::string(253, 'a'), true},
      {std::string(254, 'a'), false},
  };
  // Two kinds other than Secret, which must give the same verdict on each text.
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_object_name(SpecKind::Layer, c.text), c.valid) << c.text;
    EXPECT_EQ(is_valid_object_name(SpecKind::Targets, c.text), c.valid) << c.text;
  }
}

// Upper case and '_' pass here while '-' and '.' fail, the reverse of the other kinds.
TEST(Names, SecretName) {
  const Case cases[] = {
      {"", false},
      {"DB_USER_1", true},
      {"_", true},
      {"db-user", false},
      {"db.user", false},
      {"x\u00e9", false},
      {std::string(1000, 'A'), true},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_object_name(SpecKind::Secret, c.text), c.valid) << c.text;
}

TEST(Names, LabelKey) {
  const Case cases[] = {
      {"", false},
      {"team/db", true},
      {"a.b-c_d", true},
      {"Team", false},
      {"_x", false},
      {"x/", false},
      {"a:b", false},
      {"x_", false},
      {"1", true},
      {std::string(128, 'k'), true},
      {std::string(129, 'k'), false},
  };
  for (const auto& c : cases) {
    Status status = check_label_key(c.text);
    EXPECT_EQ(status.ok(), c.valid) << c.text;
    // The key is repeated unchanged in the message, so for the empty key the message ends in a
    // space.
    if (!status.ok()) {
      EXPECT_EQ(status.error().to_string(), "invalid label key " + c.text);
    }
  }
}

TEST(Names, LabelValue) {
  // 256 characters in 512 bytes: it passes only because the limit counts characters.
  std::string e_acute_256;
  for (int i = 0; i < 256; ++i) e_acute_256 += "\u00e9";
  // The text with a NUL needs its explicit length of 3; built from the bare literal it would stop
  // at "a" and be valid.
  const Case cases[] = {
      {"", true},
      {"prod", true},
      {e_acute_256, true},
      {e_acute_256 + "x", false},
      {std::string(256, 'x'), true},
      {std::string(257, 'x'), false},
      {"a\tb", false},
      {std::string("a\0b", 3), false},
      {"a\x7f", false},
      {"a\u0085", false},
      {"a\u009f", false},
      {"a\u00a0b", true},
      {"\u00c2", true},  // Â: the lead byte of C1 controls, but a letter here
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_label_value(c.text), c.valid) << c.text;
}

}  // namespace
}  // namespace wick
