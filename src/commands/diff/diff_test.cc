/*
 * Checks the diff renderers on texts held in memory, then the `diff` command on a working copy in
 * a temporary directory. The render tests compare whole output strings, so a changed header, blank
 * or line end fails them. The JSON test feeds rows one by one and holds the joined output against
 * the same value printed at once. The command tests first write a base copy and working files,
 * then run in-process through run_family_line with a TestContext whose output can be read back as
 * text.
 */
#include <gtest/gtest.h>

#include "commands/diff/diff_render.h"
#include "commands/testing/family_line.h"
#include "commands/testing/overlay_diff.h"
#include "commands/testing/render_harness.h"
#include "commands/testing/test_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "core/testing/temp_dir.h"
#include "core/unicode.h"
#include "output/output_batches.h"
#include "output/testing/memory_streams.h"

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
  // Six unchanged lines between two changes are just filled by three lines of context from each
  // side: with l5 and l12 changed, l6 to l11 lie between, and one hunk runs from l2 to l15, 14
  // lines. With l5 and l13 changed, l9 belongs to neither context, so the hunks cover l2 to l8 and
  // l10 to l16. A range of one line leaves out its count (`+1`), and an empty side is written
  // `0,0`.
  const Case cases[] = {
      {"equal texts give nothing", "a\nb\n", "a\nb\n", ""},
      {"two empty texts give nothing", "", "", ""},
      {"middle line replaced", "a\nb\nc\nd\ne\nf\ng\n", "a\nb\nc\nX\ne\nf\ng\n",
       "--- a/f.toml\n+++ b/f.toml\n@@ -1,7 +1,7 @@\n a\n b\n c\n-d\n+X\n e\n f\n g\n"},
      {"new one-line file", "", "port = 80\n", "--- a/f.toml\n+++ b/f.toml\n@@ -0,0 +1 @@\n+port = 80\n"},
      {"new file", "", "a\nb\n", "--- a/f.toml\n+++ b/f.toml\n@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"deleted file", "a\nb\nc\n", "", "--- a/f.toml\n+++ b/f.toml\n@@ -1,3 +0,0 @@\n-a\n-b\n-c\n"},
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
    EXPECT_EQ(format_file_diff("f.toml", c.old_text, c.new_text), c.diff) << c.name;
  }
}

// The full path stands after both a/ and b/ even when the old text is empty, so an added file's
// header has the same shape as a modified one's.
TEST(FormatFileDiff, HeadersNameThePathOnBothSides) {
  EXPECT_EQ(format_file_diff("layers/base.toml", "", "a\n"),
            "--- a/layers/base.toml\n+++ b/layers/base.toml\n@@ -0,0 +1 @@\n+a\n");
}

TEST(FormatOverlayDiff, Summaries) {
  struct Case {
    const char* name;
    SpecTree base;
    // A path mapped to nullopt is a deleted file; a path that `base` lacks is an added one.
    Overlay overlay;
    const char* text;
  };
  // A group is keyed by its removed and added lines together. In the key order case e.toml loses
  // the same line "a" as c.toml and d.toml but adds nothing, so it stays out of their group of
  // two. That group comes before the one of a.toml and b.toml because "a" sorts before "b",
  // whatever the order of the files.
  const Case cases[] = {
      {"empty overlay", {{"a.toml", "x\n"}}, {}, " 0 file(s) changed\n"},
      {"modified, added and deleted files",
       {{"layers/a.toml", "x = 1\ny = 2\n"}, {"layers/gone.toml", "a\nb\nc\n"}},
       {{"layers/a.toml", "x = 1\ny = 3\nz = 4\n"}, {"layers/gone.toml", std::nullopt}, {"layers/new.toml", "n = 1\n"}},
       " layers/a.toml | +2 -1\n"
       " layers/gone.toml | +0 -3 (deleted)\n"
       " layers/new.toml | +1 -0 (added)\n"
       " 3 file(s) changed\n"},
      {"an unchanged entry counts as a file but makes no group",
       {{"a.toml", "x\n"}, {"b.toml", "x\n"}},
       {{"a.toml", "x\n"}, {"b.toml", "x\n"}},
       " a.toml | +0 -0\n b.toml | +0 -0\n 2 file(s) changed\n"},
      {"the same replacement in three files",
       {{"a.toml", "name = \"a\"\nport = 80\n"}, {"b.toml", "port = 80\n"}, {"c.toml", "port = 80\nx = 1\n"}},
       {{"a.toml", "name = \"a\"\nport = 8080\n"}, {"b.toml", "port = 8080\n"}, {"c.toml", "port = 8080\nx = 1\n"}},
       " a.toml | +1 -1\n b.toml | +1 -1\n c.toml | +1 -1\n 3 file(s) changed\n"
       "repeated replacements:\n 3 files:\n   -port = 80\n   +port = 8080\n"},
      {"trailing blanks and line ends do not split a group",
       {{"a.toml", "port = 80  \n"}, {"b.toml", "port = 80"}},
       {{"a.toml", "port = 8080\n"}, {"b.toml", "port = 8080\t\n"}},
       " a.toml | +1 -1\n b.toml | +1 -1\n 2 file(s) changed\n"
       "repeated replacements:\n 2 files:\n   -port = 80\n   +port = 8080\n"},
      {"a replacement made in one file only is not shown",
       {{"a.toml", "port = 80\n"}, {"b.toml", "port = 81\n"}},
       {{"a.toml", "port = 8080\n"}, {"b.toml", "port = 8081\n"}},
       " a.toml | +1 -1\n b.toml | +1 -1\n 2 file(s) changed\n"},
      {"groups in key order, removed lines first",
       {{"a.toml", "b\n"}, {"b.toml", "b\n"}, {"c.toml", "a\n"}, {"d.toml", "a\n"}, {"e.toml", "a\n"}},
       {{"a.toml", "z\n"}, {"b.toml", "z\n"}, {"c.toml", "y\n"}, {"d.toml", "y\n"}, {"e.toml", std::nullopt}},
       " a.toml | +1 -1\n b.toml | +1 -1\n c.toml | +1 -1\n d.toml | +1 -1\n"
       " e.toml | +0 -1 (deleted)\n 5 file(s) changed\n"
       "repeated replacements:\n 2 files:\n   -a\n   +y\n 2 files:\n   -b\n   +z\n"},
      {"two added files with the same content share a group",
       {},
       {{"x.toml", "k = 1\n"}, {"y.toml", "k = 1\n"}},
       " x.toml | +1 -0 (added)\n y.toml | +1 -0 (added)\n 2 file(s) changed\n"
       "repeated replacements:\n 2 files:\n   +k = 1\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_overlay_diff(c.base, c.overlay), c.text) << c.name;
}

// The overlay is written c, a, b and the rows must come as a, b, c. Comparing the compact text
// also pins the order of the keys within a row.
TEST(OverlayRows, DiffRowsInPathOrder) {
  const SpecTree base{{"a.toml", "x\n"}, {"b.toml", "y\n"}};
  const Overlay overlay{{"c.toml", "z\n"}, {"a.toml", "x2\n"}, {"b.toml", std::nullopt}};
  EXPECT_EQ(to_json_compact(diff_file_rows(overlay, base)),
            R"([{"change":"modified","path":"a.toml","unified":"--- a/a.toml\n+++ b/a.toml\n)"
            R"(@@ -1 +1 @@\n-x\n+x2\n"},)"
            R"({"change":"deleted","path":"b.toml","unified":"--- a/b.toml\n+++ b/b.toml\n)"
            R"(@@ -1 +0,0 @@\n-y\n"},)"
            R"({"change":"added","path":"c.toml","unified":"--- a/c.toml\n+++ b/c.toml\n)"
            R"(@@ -0,0 +1 @@\n+z\n"}])");
}

// An entry equal to its base still gets a row, just as the summary counts it as a changed file
// with +0 -0; only its diff text is empty.
TEST(OverlayRows, UnchangedEntryHasAnEmptyUnifiedText) {
  const SpecTree base{{"a.toml", "x\n"}};
  EXPECT_EQ(diff_file_rows({{"a.toml", "x\n"}}, base)[0]["unified"], "");
}

// Written row by row, the JSON of `diff` is the text print_json gives for the
// whole value; a long text goes out in pieces cut between characters.
TEST(DiffJsonText, SameTextAsTheWholeValuePrinted) {
  struct Row {
    // The raw bytes handed to the writer; they need not be UTF-8.
    std::string change, path, unified;
  };
  struct Case {
    const char* name;
    std::vector<Row> rows;
    std::int64_t from;
  };
  // Characters of every length, a C1 control and bytes that are not UTF-8,
  // so that many fall across the points where a long text is cut.
  std::string mixed;
  // One pass adds 22 bytes, so the loop stops at 307208, just past 300 KiB. As 22 is no power of
  // two, cuts at such a step would meet the line at differing offsets, inside a character as well
  // as between two.
  while (mixed.size() < (std::size_t{300} << 10))
    mixed += "+caf\xc3\xa9 \xe2\x82\xac\xc2\x85\xff\xf0\x9f\x98\x80\xe2\x82\t\"\n";
  // With no rows, end() alone has to open the document and its empty "files" array. The row with
  // an empty `unified` checks that a text without any piece still gives a string.
  const Case cases[] = {
      {"no files", {}, 3},
      {"one file", {{"modified", "a.toml", "--- a/a.toml\n+++ b/a.toml\n@@ -1 +1 @@\n-x\n+y\n"}}, 12},
      {"escapes, and bytes that are not UTF-8 as U+FFFD",
       {{"added", "l/\"q\".toml", "+tab\there \\ \x01 \xff caf\xc3\xa9\n"}, {"deleted", "z.toml", ""}},
       -1},
      {"long texts", {{"added", "a.toml", mixed}, {"modified", "b.toml", "+" + mixed.substr(1)}}, 7},
  };
  // A DiffJsonText makes one document and remembers that it has begun, so each case needs a new
  // one with its own batches and writer.
  for (const Case& c : cases) {
    Json files = Json::array();
    MemoryWriter out;
    OutputBatches batches(out);
    DiffJsonText text(batches);
    for (const Row& r : c.rows) {
      // The expected value gets its invalid bytes replaced here, while row() is given the raw text
      // and must do the same replacement itself, also where a sequence is split by a cut.
      files.push_back({{"change", r.change}, {"path", r.path}, {"unified", lossy_utf8(r.unified)}});
      ASSERT_TRUE(text.row(r.change, r.path, r.unified)) << c.name;
    }
    // Rows may still wait in the batches until end() has written everything, so the output is
    // compared only after it.
    ASSERT_TRUE(text.end(c.from)) << c.name;
    // to_json_pretty gives no final line end, so the one that end() writes is added to the
    // expected text.
    EXPECT_EQ(out.text(), to_json_pretty(Json{{"files", files}, {"from", c.from}}) + "\n") << c.name;
  }
}

// A write that fails mid-way ends the command with its error; what went
// out before it is the start of the whole output, each file's diff in
// order.
TEST(DiffCommand, AWriteThatFailsMidWayEndsTheCommand) {
  TempDir dir;
  // The base copy lives under .glimmerwick/base, and a working file is compared with the base file
  // at the same relative path.
  std::filesystem::create_directories(dir.path() / ".glimmerwick/base/layers");
  std::filesystem::create_directories(dir.path() / "layers");
  write_test_file(dir.path() / ".glimmerwick/base.json", "{\"revision\": 2}\n");
  // Each working line differs from its base line by a "!", so every line is both removed and
  // added. Per file that is 78890 bytes of "-" lines and 88890 of "+" lines, about 164 KiB, and
  // roughly 490 KiB for the three.
  for (const char* name : {"a", "b", "c"}) {
    std::string base, work;
    for (int i = 0; i < 10000; ++i) {
      base += std::string(name) + " " + std::to_string(i) + "\n";
      work += std::string(name) + " " + std::to_string(i) + "!\n";
    }
    write_test_file(dir.path() / ".glimmerwick/base/layers" / (std::string(name) + ".toml"), base);
    write_test_file(dir.path() / "layers" / (std::string(name) + ".toml"), work);
  }
  for (const bool json : {false, true}) {
    // The undisturbed run comes first and gives the reference that the failing run is held
    // against.
    TestContext whole;
    whole.ctx.cwd = dir.path();
    whole.ctx.json = json;
    const Result<int> done = run_family_line(whole.ctx, "diff", {});
    ASSERT_TRUE(done) << done.error().to_string();
    // Keeps the test meaningful: the whole output must be well past the 200 KiB at which the
    // second run's writes fail, or that failure might not be reached.
    ASSERT_GT(whole.out.text().size(), std::size_t{300} << 10);

    TestContext cut;
    cut.ctx.cwd = dir.path();
    cut.ctx.json = json;
    // In the plain form this point lies within the diff of b.toml, after the whole of a.toml's, so
    // the failure comes between the first and last file.
    cut.out.fail_writes_after(std::size_t{200} << 10);
    const Result<int> status = run_family_line(cut.ctx, "diff", {});
    ASSERT_FALSE(status) << json;
    EXPECT_NE(status.error().to_string().find("No space left on device"), std::string::npos) << json;
    // An empty output would pass the prefix check below without showing that anything was written
    // before the failure.
    EXPECT_FALSE(cut.out.text().empty()) << json;
    // Cutting the reference to the length that got out makes this a prefix check, so lost, doubled
    // or reordered pieces show up without fixing where the writes stop.
    EXPECT_EQ(cut.out.text(), whole.out.text().substr(0, cut.out.text().size())) << json;
  }
}

// A working file's bytes are the patch's on a file or a pipe, and shown
// escaped on a terminal, where a control sequence in them would act: the
// diff and its summary alike.
TEST(DiffCommand, AFilesControlsReachATerminalEscaped) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / ".glimmerwick/base/layers");
  std::filesystem::create_directories(dir.path() / "layers");
  write_test_file(dir.path() / ".glimmerwick/base.json", "{\"revision\": 2}\n");
  // The same edit in two files, so that the summary shows it too.
  for (const char* name : {"a.toml", "b.toml"}) {
    write_test_file(dir.path() / ".glimmerwick/base/layers" / name, "a = 1\n");
    // The added lines hold a carriage return before a line end, and an escape sequence that sets a
    // terminal's title, closed by a bell character.
    write_test_file(dir.path() / "layers" / name, "a = 2\r\n# \x1b]0;owned\x07\n");
  }
  struct Case {
    const char* name;
    bool terminal;
    std::vector<std::string> args;
    std::vector<std::string> shown;
    // Texts that must occur nowhere in the output, not just outside the changed lines.
    std::vector<std::string> absent;
  };
  // On a terminal the carriage return becomes a backslash and an "r", while the line end after it
  // stays real: only the bytes of the file's line are escaped, not the line structure of the diff.
  const Case cases[] = {
      {"a pipe gets the bytes", false, {}, {"+a = 2\r\n", "+# \x1b]0;owned\x07\n"}, {}},
      {"a terminal gets them escaped", true, {}, {"+a = 2\\r\n", "+# \\x1b]0;owned\\x07\n"}, {"\x1b", "\x07", "\r"}},
      {"the summary on a pipe", false, {"--stat"}, {"# \x1b]0;owned\x07\n"}, {}},
      {"the summary on a terminal", true, {"--stat"}, {"# \\x1b]0;owned\\x07\n"}, {"\x1b", "\x07"}},
  };
  for (const Case& c : cases) {
    TestContext run;
    run.ctx.cwd = dir.path();
    // The terminal is only a flag of the context, so both kinds of output are collected in memory
    // the same way.
    run.ctx.stdout_is_terminal = c.terminal;
    const Result<int> done = run_family_line(run.ctx, "diff", c.args);
    ASSERT_TRUE(done) << c.name << ": " << done.error().to_string();
    for (const std::string& text : c.shown) {
      EXPECT_NE(run.out.text().find(text), std::string::npos) << c.name << ": " << text;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(run.out.text().find(text), std::string::npos) << c.name << ": " << text;
    }
  }
}

}  // namespace
}  // namespace wick
