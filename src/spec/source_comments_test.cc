/*
 * Checks which comments of a source text are kept and under which key path. A case passes a text
 * to collect_source_comments and compares the leading, trailing and closing parts of the result.
 * The later cases vary line ends, non-ASCII bytes, a byte-order mark, a syntax error and extreme
 * nesting, since comments are found through byte offsets of parsed items.
 */
#include "spec/source_comments.h"

#include <gtest/gtest.h>

namespace wick {
namespace {

using Lines = std::vector<std::string>;

TEST(CollectSourceComments, FilesCommentsByKeyPath) {
  const char* text =
      "# top\n"
      "apiVersion = \"v1\"   # after value\n"
      "\n"
      "# above metadata\n"
      "[metadata]  # after a header: lost\n"
      "  # indented\n"
      "\n"
      "# after a blank line\n"
      "name = \"x\"\n"
      "[spec]\n"
      "# above a dotted key\n"
      "a.b = 1 # dotted value\n"
      "# second dotted line\n"
      "a.c = [\n"
      "  1, # inside an array: not collected\n"
      "]  # after the array\n"
      "# above the first stage\n"
      "[[spec.stages]]\n"
      "name = \"one\"\n"
      "# above the second stage\n"
      "[[spec.stages]]\n"
      "# above a key of the second stage\n"
      "name = \"two\"\n"
      "# above a dotted header\n"
      "[spec.x.y]\n"
      "z = 1\n"
      "# closing 1\n"
      "\n"
      "   # closing 2\n";
  SourceComments comments = collect_source_comments(text);
  // Both dotted lines share one entry: under the section {"spec"} the owner {"spec", "a", "b"} is
  // cut to one key past the section, {"spec", "a"}, and so is that of a.c.
  const std::map<CommentPath, Lines> leading = {
      {{"apiVersion"}, {"# top"}},
      {{"metadata"}, {"# above metadata"}},
      {{"metadata", "name"}, {"# indented", "# after a blank line"}},
      {{"spec", "a"}, {"# above a dotted key", "# second dotted line"}},
      {{"spec", "stages", "0"}, {"# above the first stage"}},
      {{"spec", "stages", "1"}, {"# above the second stage"}},
      {{"spec", "stages", "1", "name"}, {"# above a key of the second stage"}},
      {{"spec", "x", "y"}, {"# above a dotted header"}},
  };
  EXPECT_EQ(comments.leading, leading);
  // Trailing comments keep the full path of the value. The text after [metadata] is absent because
  // headers get no trailing entry, and the one inside the array lies before the value's end.
  const std::map<CommentPath, std::string> trailing = {
      {{"apiVersion"}, "# after value"},
      {{"spec", "a", "b"}, "# dotted value"},
      {{"spec", "a", "c"}, "# after the array"},
  };
  EXPECT_EQ(comments.trailing, trailing);
  EXPECT_EQ(comments.closing, (Lines{"# closing 1", "# closing 2"}));
}

TEST(CollectSourceComments, WindowsLineEndsGiveTheSameComments) {
  std::string unix_text = "# a\nkind = \"Layer\" # b\n[spec]\n# c\n[[spec.ports]]\nx = 1\n# d\n";
  std::string windows_text;
  for (char c : unix_text) {
    // Lines are split at '\n' alone, so the '\r' reaches the trimming and must be gone from the
    // stored comments.
    if (c == '\n') windows_text += '\r';
    windows_text += c;
  }
  SourceComments unix_comments = collect_source_comments(unix_text);
  SourceComments windows_comments = collect_source_comments(windows_text);
  EXPECT_EQ(windows_comments.leading, unix_comments.leading);
  EXPECT_EQ(windows_comments.trailing, unix_comments.trailing);
  EXPECT_EQ(windows_comments.closing, unix_comments.closing);
  // Two empty results would also compare equal, so these two lines prove that comments were found.
  EXPECT_EQ(unix_comments.trailing.at({"kind"}), "# b");
  EXPECT_EQ(unix_comments.leading.at({"spec", "ports", "0"}), Lines{"# c"});
}

TEST(CollectSourceComments, NonAsciiKeysAndValuesKeepPositions) {
  // Offsets must count bytes: the first value ends at byte 14 but at character 11, and a search
  // from 11 would start inside the value and miss the comment.
  SourceComments comments = collect_source_comments("\"h\xc3\xa9\" = \"\xc3\xa9\xc3\xa9\" # x\n# y\nb = 1\n");
  EXPECT_EQ(comments.trailing.at({"h\xc3\xa9"}), "# x");
  EXPECT_EQ(comments.leading.at({"b"}), Lines{"# y"});
}

TEST(CollectSourceComments, ByteOrderMarkKeepsPositions) {
  SourceComments comments = collect_source_comments(
      "\xEF\xBB\xBF"
      "a = 1 # x\n# y\nb = 2\n");
  EXPECT_EQ(comments.trailing.at({"a"}), "# x");
  EXPECT_EQ(comments.leading.at({"b"}), Lines{"# y"});
  // A comment on the mark's own line stands above the first key.
  comments = collect_source_comments(
      "\xEF\xBB\xBF"
      "# top\na = 1\n");
  // The mark takes bytes 0 to 2, so the search starts at 3. With the mark left in, the line would
  // not begin with '#' and would be dropped.
  EXPECT_EQ(comments.leading[{"a"}], Lines{"# top"});
  comments = collect_source_comments(
      "\xEF\xBB\xBF"
      "# only\n");
  EXPECT_EQ(comments.closing, Lines{"# only"});
}

TEST(CollectSourceComments, UnparsableTextGivesNothing) {
  // Even the comment above the faulty line is dropped, as nothing is collected without a parsed
  // tree.
  SourceComments comments = collect_source_comments("# a\nx = \n# b\n");
  EXPECT_TRUE(comments.leading.empty());
  EXPECT_TRUE(comments.trailing.empty());
  EXPECT_TRUE(comments.closing.empty());
}

TEST(CollectSourceComments, DeepHeaderDoesNotCrash) {
  std::string header = "# c\n[a";
  for (int i = 0; i < 400000; ++i) header += ".a";
  header += "]\n";
  SourceComments comments = collect_source_comments(header);
  // Both outcomes pass: a refused text gives no entry, and a parsed one gives a single entry,
  // because all tables begun by one header are reduced to the deepest one walked.
  EXPECT_LE(comments.leading.size(), 1u);
}

}  // namespace
}  // namespace wick
