/*
 * Compares whole diffs with literal texts, so headers, hunk ranges, context and end-of-file
 * markers are checked byte by byte. The table covers equal texts, creation and deletion, joining
 * of hunks, and a missing line end on one side or both. A second test uses a path with a directory
 * in it.
 */
#include "output/unified_diff.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

// Expected texts are what `git diff --no-index --diff-algorithm=myers -U3`
// prints for the same pair (its "diff --git" and "index" lines and the
// section text after "@@" left out).
TEST(FormatFileDiff, MatchesTheUsualUnifiedFormat) {
  struct Case {
    const char* name;
    const char* old_text;
    const char* new_text;
    const char* diff;
  };
  // In the six-line case the changed pairs stand at script positions 4, 5 and 12, 13: 12 - 5 - 1 =
  // 6 unchanged lines lie between, so one hunk runs from position 1 up to 17, which is 14 lines on
  // each side. One more line between gives 7 and two hunks: the first stops after l8, the second
  // starts at l10, and l9 is in neither.
  const Case cases[] = {
      {"equal texts give nothing", "a\nb\n", "a\nb\n", ""},
      {"two empty texts give nothing", "", "", ""},
      {"middle line replaced", "a\nb\nc\nd\ne\nf\ng\n", "a\nb\nc\nX\ne\nf\ng\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,7 +1,7 @@\n a\n b\n c\n-d\n+X\n e\n f\n g\n"},
      {"new one-line file", "", "port = 80\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -0,0 +1 @@\n+port = 80\n"},
      {"new file", "", "a\nb\n", "--- a/f.toml\n+++ b/f.toml\n@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"deleted file", "a\nb\nc\n", "",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,3 +0,0 @@\n-a\n-b\n-c\n"},
      {"changes six lines apart share a hunk",
       "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nl13\nl14\nl15\nl16\n",
       "l1\nl2\nl3\nl4\nx5\nl6\nl7\nl8\nl9\nl10\nl11\nx12\nl13\nl14\nl15\nl16\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -2,14 +2,14 @@\n l2\n l3\n l4\n-l5\n+x5\n l6\n l7\n l8\n"
       " l9\n l10\n l11\n-l12\n+x12\n l13\n l14\n l15\n"},
      {"changes seven lines apart make two hunks",
       "l1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nl13\nl14\nl15\nl16\nl17\n",
       "l1\nl2\nl3\nl4\nx5\nl6\nl7\nl8\nl9\nl10\nl11\nl12\nx13\nl14\nl15\nl16\nl17\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -2,7 +2,7 @@\n l2\n l3\n l4\n-l5\n+x5\n l6\n l7\n l8\n"
       "@@ -10,7 +10,7 @@\n l10\n l11\n l12\n-l13\n+x13\n l14\n l15\n l16\n"},
      {"old last line without end", "a\nb", "a\nc\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n"},
      {"both last lines without end", "a\nb", "a\nc",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+c\n"
       "\\ No newline at end of file\n"},
      {"line end added to the last line", "a\nb", "a\nb\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"new one-line file without line end", "", "x",
       "--- a/f.toml\n+++ b/f.toml\n@@ -0,0 +1 @@\n+x\n\\ No newline at end of file\n"},
      {"insert at start", "a\nb\nc\nd\ne\n", "n\na\nb\nc\nd\ne\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,3 +1,4 @@\n+n\n a\n b\n c\n"},
      {"delete at end", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -2,4 +2,3 @@\n b\n c\n d\n-e\n"},
  };
  for (const Case& c : cases) {
    // The name tells which row failed, since the loop goes on after a mismatch.
    EXPECT_EQ(format_file_diff("f.toml", c.old_text, c.new_text), c.diff) << c.name;
  }
}

// The empty old text also shows both range forms: no lines give "0,0", a single line gives "1"
// without a count.
TEST(FormatFileDiff, HeadersNameThePathOnBothSides) {
  EXPECT_EQ(format_file_diff("layers/base.toml", "", "a\n"),
            "--- a/layers/base.toml\n+++ b/layers/base.toml\n@@ -0,0 +1 @@\n+a\n");
}

}  // namespace
}  // namespace wick
