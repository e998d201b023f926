/*
 * Runs the printing functions against in-memory writers and compares the exact bytes, the number
 * of writes and the outcome when a write fails. Each case builds its own TestPrint, so that
 * neither text nor write counts carry over to the next.
 */
#include "output/print.h"

#include <functional>

#include <gtest/gtest.h>

#include "core/json.h"
#include "output/testing/memory_streams.h"

namespace wick {
namespace {

TEST(PrintJson, WritesPrettyJsonWithFinalNewlineInOneWrite) {
  TestPrint t;
  Json value = Json::parse(R"({"b": ["é/x", "\t", "\u0001"], "a": {}, "c": []})");
  ASSERT_TRUE(print_json(t.ctx, value));
  EXPECT_EQ(t.out.text(),
            "{\n  \"a\": {},\n  \"b\": [\n    \"é/x\",\n    \"\\t\",\n    \"\\u0001\"\n  ],\n"
            "  \"c\": []\n}\n");
  EXPECT_EQ(t.out.writes(), 1);
}

// The replies {} and "" guard the line between an empty reply and none: just null becomes the ok
// object. The message must not show up in JSON mode.
TEST(PrintDone, JsonModePrintsReplyOrOkObject) {
  struct Case {
    const char* name;
    Json reply;
    const char* want;
  };
  const Case cases[] = {
      {"null reply gives ok object", Json(), "{\n  \"ok\": true\n}\n"},
      {"empty object printed unchanged", Json::object(), "{}\n"},
      {"empty string printed unchanged", Json(""), "\"\"\n"},
      {"reply printed unchanged", Json{{"id", 7}}, "{\n  \"id\": 7\n}\n"},
  };
  for (const Case& c : cases) {
    TestPrint t;
    t.ctx.json = true;
    auto status = print_done(t.ctx, c.reply, "created zone z");
    ASSERT_TRUE(status) << c.name;
    EXPECT_EQ(*status, 0) << c.name;
    EXPECT_EQ(t.out.text(), c.want) << c.name;
  }
}

TEST(PrintDone, TableModePrintsOnlyTheMessage) {
  TestPrint t;
  // The reply holds an id to show that table mode drops it.
  auto status = print_done(t.ctx, Json{{"id", 7}}, "deleted zone z");
  ASSERT_TRUE(status);
  EXPECT_EQ(t.out.text(), "deleted zone z\n");
}

// The confirmation is one line: a reply's line feed in it is shown as `\n`,
// its other controls escaped.
TEST(PrintDone, TheMessageIsOneLine) {
  TestPrint t;
  ASSERT_TRUE(print_done(t.ctx, Json(), "created zone z\nerror: forged\x1b[2J"));
  EXPECT_EQ(t.out.text(), "created zone z\\nerror: forged\\x1b[2J\n");
}

TEST(PrintOneLineResults, JsonModeDocumentAndTableModeLine) {
  struct Case {
    const char* name;
    // Held as a function so that one call can run in both modes and again on a failing writer.
    std::function<Status(const PrintTarget&)> print;
    const char* json;
    const char* table;
  };
  // A null value passed to print_json_or_text is printed as null, where print_done would print
  // {"ok": true}. The line feed in the agent's name is escaped by the JSON text in one mode and by
  // terminal_text in the other.
  const Case cases[] = {
      {"ok message", [](const PrintTarget& ctx) { return print_ok_message(ctx, "restarted \"a\""); },
       "{\n  \"message\": \"restarted \\\"a\\\"\",\n  \"ok\": true\n}\n", "restarted \"a\"\n"},
      {"ok message, empty text", [](const PrintTarget& ctx) { return print_ok_message(ctx, ""); },
       "{\n  \"message\": \"\",\n  \"ok\": true\n}\n", "\n"},
      {"ok message of a reply's name with a line feed: one line",
       [](const PrintTarget& ctx) { return print_ok_message(ctx, "forgot the a\nerror: forged agent"); },
       "{\n  \"message\": \"forgot the a\\nerror: forged agent\",\n  \"ok\": true\n}\n",
       "forgot the a\\nerror: forged agent\n"},
      {"json or text, object",
       [](const PrintTarget& ctx) {
         return print_json_or_text(ctx, Json{{"id", "i-1"}}, "enrolled h");
       },
       "{\n  \"id\": \"i-1\"\n}\n", "enrolled h\n"},
      {"json or text, null value", [](const PrintTarget& ctx) { return print_json_or_text(ctx, Json(), "wrote f"); },
       "null\n", "wrote f\n"},
  };
  for (const Case& c : cases) {
    for (bool json : {true, false}) {
      TestPrint t;
      t.ctx.json = json;
      ASSERT_TRUE(c.print(t.ctx)) << c.name;
      EXPECT_EQ(t.out.text(), json ? c.json : c.table) << c.name << (json ? " (json)" : " (table)");
      EXPECT_EQ(t.err.text(), "") << c.name;
      // A failed write is the command's error in both modes.
      TestPrint failing;
      // A new target starts in table mode, so the mode is set again.
      failing.ctx.json = json;
      failing.out.fail_writes();
      EXPECT_FALSE(c.print(failing.ctx)) << c.name;
    }
  }
}

TEST(PrintStdout, WriteFailureIsTheCommandsError) {
  TestPrint t;
  t.out.fail_writes();
  // The three calls up to print_line try one write each, which makes the count of 3 below; a
  // fourth would mean that print_line went on to its newline.
  EXPECT_FALSE(print_text(t.ctx, "x"));
  EXPECT_FALSE(print_json(t.ctx, Json(1)));
  auto line = print_line(t.ctx, "x");
  ASSERT_FALSE(line);
  EXPECT_NE(line.error().to_string().find("No space left on device"), std::string::npos);
  // print_line stops after the failed first write.
  EXPECT_EQ(t.out.writes(), 3);
  // Placed after the count, as it tries a write of its own. The failure must come back in place of
  // exit status 0.
  EXPECT_FALSE(print_done(t.ctx, Json(), "done"));
}

TEST(PrintStderrLine, IgnoresFailuresAndStillTriesTheNewline) {
  TestPrint t;
  t.err.fail_writes();
  print_stderr_line(t.ctx, "warning");
  // The text and the newline are two writes; as the function returns nothing, the count is what
  // shows that the second was tried.
  EXPECT_EQ(t.err.writes(), 2);

  TestPrint ok;
  print_stderr_line(ok.ctx, "warning");
  EXPECT_EQ(ok.err.text(), "warning\n");
  EXPECT_EQ(ok.out.text(), "");
}

// A configuration meant to be saved: byte for byte into a file or pipe,
// escaped with its lines kept only on a terminal, which would act on it.
TEST(PrintSavedContent, ExactToAFileEscapedOnATerminal) {
  const struct {
    const char* name;
    std::string content;
    std::string on_terminal;
  } cases[] = {
      {"CR LF lines", "[agent]\r\na = 1\r\n", "[agent]\\r\na = 1\\r\n"},
      {"line feeds and tabs", "a\n\tb\n", "a\n\tb\n"},
      {"quotes and $()", "k = \"$(id)\"\n", "k = \"$(id)\"\n"},
      {"escape and OSC 52", "\x1b[2J\x1b]52;c;aGk=\x07", "\\x1b[2J\\x1b]52;c;aGk=\\x07"},
      {"8-bit CSI",
       "\xc2\x9b"
       "1m",
       "\\u{9b}1m"},
      {"no line end added", "x", "x"},
  };
  for (const auto& c : cases) {
    // stdout_is_terminal keeps its default of false here, which stands for a file or pipe.
    TestPrint file;
    ASSERT_TRUE(print_saved_content(file.ctx, c.content).ok()) << c.name;
    EXPECT_EQ(file.out.text(), c.content) << c.name;
    TestPrint terminal;
    terminal.ctx.stdout_is_terminal = true;
    ASSERT_TRUE(print_saved_content(terminal.ctx, c.content).ok()) << c.name;
    EXPECT_EQ(terminal.out.text(), c.on_terminal) << c.name;
  }
}

TEST(UsageItems, KeepsItemsWhoseRunnerHoldsAUsage) {
  struct Case {
    const char* name;
    const char* reply;
    std::vector<Json> want;
  };
  // Of the six items 1 to 4 are dropped; 5 and 6 stay because {} and false are not null. An object
  // under "items" is not searched, even when it holds a runner with a usage.
  const Case cases[] = {
      {"items is an object", R"({"items": {"runner": {"usage": 1}}})", {}},
      {"items absent", R"({})", {}},
      {"reply not an object", R"([1])", {}},
      {"null usage, missing usage, runner not an object and no runner skipped",
       R"({"items": [{"id": 1, "runner": {"usage": null}}, {"id": 2, "runner": {}},
                     {"id": 3, "runner": "r"}, {"id": 4}, {"id": 5, "runner": {"usage": {}}},
                     {"id": 6, "runner": {"usage": false}}]})",
       {Json::parse(R"({"id": 5, "runner": {"usage": {}}})"), Json::parse(R"({"id": 6, "runner": {"usage": false}})")}},
  };
  for (const Case& c : cases) EXPECT_EQ(usage_items(Json::parse(c.reply)), c.want) << c.name;
}

TEST(StripLineEnd, RemovesOneLineEnd) {
  struct Case {
    const char* text;
    const char* want;
  };
  // One line end goes at most: "abc\n\n" keeps its first line feed, and a lone "\r" is no line
  // end.
  const Case cases[] = {
      {"abc\r\n", "abc"}, {"abc\n\n", "abc\n"}, {"abc\r", "abc\r"}, {"\n", ""}, {"abc", "abc"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(strip_line_end(c.text), c.want) << c.text;
}

}  // namespace
}  // namespace wick
