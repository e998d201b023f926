/*
 * Checks the path functions against fixed tables of inputs and expected texts. The paths need not
 * exist, since the functions work on the text alone, and the working copy is just a root set by
 * hand.
 */
#include "workcopy/spec_paths.h"

#include <gtest/gtest.h>

#include "workcopy/working_copy.h"

namespace wick {
namespace {

TEST(SpecPathsTest, NormalizePath) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a/./b/../c", "a/c"}, {"../x", "x"}, {"/a/../../b", "/b"}, {"/..", "/"},
      {"a/b/", "a/b"},       {".", ""},     {"./a", "a"},         {"a//b", "a/b"},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(normalize_path(in).string(), want) << in;
}

TEST(SpecPathsTest, ToSpecPath) {
  const WorkingCopy wc{"/w/root", {}};
  struct Case {
    std::string cwd, arg, want;
  };
  const std::vector<Case> cases = {
      {"/w/root/layers", "../routes/a.toml", "routes/a.toml"},
      {"/w/root/layers", ".", "layers"},
      {"/w/root/layers", "..", ""},
      {"/w/root/layers", "/w/root", ""},
      {"/w/root/layers", "/w/root/x/./y.toml", "x/y.toml"},
      {"/w/root", "layers/", "layers"},
      {"/w/root", "a/../b.toml", "b.toml"},
  };
  for (const auto& c : cases) {
    auto got = to_spec_path(wc, c.cwd, c.arg);
    ASSERT_TRUE(got.ok()) << c.arg << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.arg;
  }
  // Three ways out of the root: ".." climbing from "/w/root/layers" to "/w/x.toml", a sibling
  // whose name merely starts with "root", and the root's own parent.
  for (const std::string arg : {"../../x.toml", "/w/rootless/a.toml", "/w"}) {
    auto got = to_spec_path(wc, "/w/root/layers", arg);
    ASSERT_FALSE(got.ok()) << arg;
    EXPECT_EQ(got.error().to_string(), arg + " is outside the working copy /w/root");
  }
}

TEST(SpecPathsTest, RelativeSpecPath) {
  EXPECT_EQ(relative_spec_path("/r", "/r/a/b.toml"), "a/b.toml");
  EXPECT_EQ(relative_spec_path("/r", "/r"), "");
  // The byte 0xFF is not valid UTF-8 and turns into U+FFFD, whose UTF-8 form is EF BF BD.
  EXPECT_EQ(relative_spec_path("r", "r/x/\xff.toml"), "x/\xEF\xBF\xBD.toml");
  EXPECT_EQ(relative_spec_path("/r", "other/a.toml"), "other/a.toml");
}

}  // namespace
}  // namespace wick
