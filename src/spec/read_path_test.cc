/*
 * Checks the two halves of error paths separately: formatting from hand-built segments, and
 * recording from real position chains. The small builders below keep the expected paths short and
 * are shared by both.
 */
#include "spec/read_path.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

PathSegment key(std::string text) { return {PathSegment::Kind::kKey, 0, std::move(text)}; }
PathSegment index(std::size_t i) { return {PathSegment::Kind::kIndex, i, {}}; }
PathSegment variant(std::string text) { return {PathSegment::Kind::kVariant, 0, std::move(text)}; }

// Without quoting, different paths can give the same text: a key that is "." looks like the empty
// path, and key "x.y" looks like two nested keys. The rows pin that down.
TEST(FormatErrorPath, WritesSegmentsWithoutQuoting) {
  struct Case {
    const char* name;
    ErrorPath path;
    std::string text;
  } cases[] = {
      {"empty path", {}, "."},
      {"key index key", {key("stages"), index(1), key("selector")}, "stages[1].selector"},
      {"index alone", {index(2)}, "[2]"},
      {"indexes after a key", {key("a"), index(0), index(3)}, "a[0][3]"},
      {"dotted key stays", {key("x.y"), key("template")}, "x.y.template"},
      {"variant name like a key", {key("charset"), variant("any")}, "charset.any"},
      {"key that is a dot", {key(".")}, "."},
      {"empty key", {key("")}, ""},
      {"leading index then key", {index(0), key("a")}, "[0].a"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_error_path(c.path), c.text) << c.name;
}

TEST(PathRecorder, KeepsTheFirstPathAndSkipsSilentPositions) {
  // Each position points to its parent, so every link is a named local that must live until
  // `record` has walked the chain.
  ReadPosition root = ReadPosition::root();
  ReadPosition stages = root.member("stages");
  ReadPosition second = stages.element(1);
  ReadPosition inner = second.optional();
  ReadPosition approval = inner.member("approval");

  PathRecorder recorder;
  recorder.record(approval);
  recorder.record(stages);  // an outer read recording on the way out
  // `inner` is optional and leaves no trace between index 1 and "approval"; the later record of
  // `stages` is ignored.
  EXPECT_EQ(recorder.take_path(), (ErrorPath{key("stages"), index(1), key("approval")}));
}

TEST(PathRecorder, RootGivesTheEmptyPath) {
  PathRecorder recorder;
  recorder.record(ReadPosition::root());
  // The root's empty path is held: a later record keeps it.
  recorder.record(ReadPosition::root().member("stages"));
  EXPECT_EQ(format_error_path(recorder.take_path()), ".");
  // A recorder that was never used gives the same empty path as one that recorded the root.
  EXPECT_EQ(PathRecorder().take_path(), ErrorPath{});
}

}  // namespace
}  // namespace wick
