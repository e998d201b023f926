/*
 * Runs the `mib` command in process on small modules written to a temporary directory and compares
 * what it prints, or the error it returns, with exact texts. The fixture writes the files and
 * points the context's working directory at them, so that the cases can name files by relative
 * path. Most tests go through the command's hook; the one on changing files calls run_mib itself,
 * whose callback lets it alter a file at a named step. Tests that run the command several times
 * make a new TestContext for each run, which keeps outputs apart.
 */
#include <algorithm>
#include <any>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "commands/framework/command_context.h"
#include "commands/mib/mib_family.h"
#include "commands/testing/test_context.h"
#include "core/json.h"
#include "core/json_text.h"
#include "grammar/usage_error.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// `uptime` fills every table cell, `top` and `bare` have no SYNTAX, access or units, and `lost`
// hangs under a parent that is defined nowhere. `enterprises` is 1.3.6.1.4.1, so `top` is
// 1.3.6.1.4.1.9 and `uptime` 1.3.6.1.4.1.9.1. The expected texts below depend on these numbers.
constexpr const char* kObjects = R"(
T-MIB DEFINITIONS ::= BEGIN
IMPORTS OBJECT-TYPE FROM SNMPv2-SMI;
top OBJECT IDENTIFIER ::= { enterprises 9 }
uptime OBJECT-TYPE SYNTAX TimeTicks MAX-ACCESS read-only UNITS "cs" ::= { top 1 }
bare OBJECT IDENTIFIER ::= { top 2 }
lost OBJECT IDENTIFIER ::= { elsewhere 4 }
END
)";

// The command run through its hook, on the record the reader would build.
Result<int> run_mib_args(const CommandContext& ctx, const MibArgs& args) {
  return run_mib_command(ctx, std::any(args));
}

class MibCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // files.
    dir_ = fs::temp_directory_path() / ("wick-mib-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a command reads it.
    std::ofstream(dir_ / "t.txt") << kObjects;
    // Invalid UTF-8 in a comment is read, not refused.
    std::ofstream(dir_ / "bad.txt") << "-- \xff\xfe\nextra OBJECT IDENTIFIER ::= { top 3 }\n";
    t_.ctx.cwd = dir_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Sets the mode on each call, so that a test states it with the run and does not depend on an
  // earlier one.
  Result<int> run(MibArgs args, bool json = false) {
    t_.ctx.json = json;
    return run_mib_args(t_.ctx, args);
  }

  fs::path dir_;
  TestContext t_;
};

// An object under an undefined parent is a warning, not a failure: `lost` is missing from the
// table and named on standard error. Rows end at their last filled cell, without trailing blanks.
TEST_F(MibCommandTest, TableWithEmptyCellsAndWarnings) {
  ASSERT_TRUE(run({.files = {"t.txt"}}));
  EXPECT_EQ(t_.out.text(),
            "NAME    OID              KIND    SYNTAX     ACCESS     UNITS\n"
            "top     1.3.6.1.4.1.9    node\n"
            "uptime  1.3.6.1.4.1.9.1  scalar  TimeTicks  read-only  cs\n"
            "bare    1.3.6.1.4.1.9.2  node\n");
  EXPECT_EQ(t_.err.text(), "unresolved: lost (T-MIB) is under elsewhere, which no given file defines\n");
}

// Choosing `uptime` narrows `objects` alone: `lost` was not asked for and is still listed under
// `unresolved`.
TEST_F(MibCommandTest, JsonLeavesOutAbsentMembers) {
  ASSERT_TRUE(run({.objects = {"uptime"}, .files = {"t.txt"}}, true));
  EXPECT_EQ(t_.out.text(),
            "{\n"
            "  \"modules\": [\n    \"T-MIB\"\n  ],\n"
            "  \"objects\": [\n"
            "    {\n"
            "      \"access\": \"read-only\",\n"
            "      \"kind\": \"scalar\",\n"
            "      \"module\": \"T-MIB\",\n"
            "      \"name\": \"uptime\",\n"
            "      \"oid\": \"1.3.6.1.4.1.9.1\",\n"
            "      \"syntax\": \"TimeTicks\",\n"
            "      \"units\": \"cs\"\n"
            "    }\n"
            "  ],\n"
            "  \"unresolved\": [\n"
            "    {\n"
            "      \"module\": \"T-MIB\",\n"
            "      \"name\": \"lost\",\n"
            "      \"parent\": \"elsewhere\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

TEST_F(MibCommandTest, TelegrafTextAndItsJsonMember) {
  ASSERT_TRUE(run({.objects = {"uptime"}, .telegraf = true, .files = {"t.txt"}}));
  const std::string text =
      "[[spec.instances.\"inputs.snmp\".options.field]]\nname = \"uptime\"\noid = \"1.3.6.1.4.1.9.1.0\"\n"
      "# TimeTicks; units: cs\n\n";
  EXPECT_EQ(t_.out.text(), text);
  EXPECT_NE(t_.err.text().find("unresolved: lost"), std::string::npos);

  TestContext j;
  j.ctx.cwd = dir_;
  j.ctx.json = true;
  ASSERT_TRUE(run_mib_args(j.ctx, {.objects = {"uptime"}, .telegraf = true, .files = {"t.txt"}}));
  EXPECT_NE(j.out.text().find("\"telegraf\": \"[[spec.instances.\\\"inputs.snmp\\\".options.field]]\\nname"),
            std::string::npos);
}

// The JSON goes out as it is written, in parts: read back and written whole
// by the program's one JSON writer, it must be the same bytes. The standard
// modules give more than one part.
TEST_F(MibCommandTest, StreamedJsonIsTheDocumentWrittenWhole) {
  const fs::path mibs = fs::path(WICK_SOURCE_DIR) / "src/mib/testdata/mibs";
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(mibs)) files.push_back(entry.path().string());
  // Directory iteration has no set order; sorting gives each run the same order of files.
  std::sort(files.begin(), files.end());
  // Adds `uptime`, which the second case asks for, and `lost`, so that `unresolved` has an entry
  // in every case.
  files.push_back((dir_ / "t.txt").string());
  struct Case {
    std::string name;
    MibArgs args;
  };
  const std::vector<Case> cases = {
      {"every module", {.files = files}},
      {"selected, with telegraf", {.objects = {"uptime", "ifTable"}, .telegraf = true, .files = files}},
      {"one small file", {.files = {"t.txt"}}},
  };
  for (const Case& c : cases) {
    TestContext j;
    j.ctx.cwd = dir_;
    j.ctx.json = true;
    ASSERT_TRUE(run_mib_args(j.ctx, c.args)) << c.name;
    const std::string text = j.out.text();
    auto value = parse_json(text);
    ASSERT_TRUE(value) << c.name;
    // The newline is added here because the command ends its document with one and to_json_pretty
    // does not.
    EXPECT_EQ(text, to_json_pretty(*value) + "\n") << c.name;
    EXPECT_TRUE(value->contains("unresolved")) << c.name;
  }
}

// `extra` in bad.txt is under `top`, which only the later t.txt defines, so parents must be looked
// up after all files are read. With `top` at 1.3.6.1.4.1.9, `{ top 3 }` gives 1.3.6.1.4.1.9.3.
TEST_F(MibCommandTest, FilesResolveAcrossEachOtherAndInvalidUtf8IsRead) {
  ASSERT_TRUE(run({.objects = {"extra"}, .files = {"bad.txt", "t.txt"}}));
  EXPECT_EQ(t_.out.text(),
            "NAME   OID              KIND  SYNTAX  ACCESS  UNITS\n"
            "extra  1.3.6.1.4.1.9.3  node\n");
}

TEST_F(MibCommandTest, FailuresPrintNothing) {
  struct Case {
    const char* name;
    MibArgs args;
    std::string message;
    bool usage;
  };
  const std::vector<Case> cases = {
      {"telegraf without objects", {.telegraf = true, .files = {"t.txt"}}, "--telegraf needs --object NAME", true},
      {"unknown and unresolved names",
       {.objects = {"nosuch", "lost", "uptime"}, .files = {"t.txt"}},
       "unknown object(s): nosuch, lost",
       true},
      {"a second unreadable file", {.files = {"t.txt", "missing.txt"}}, "", false},
      {"an endless file", {.files = {"/dev/zero"}}, "/dev/zero: file is larger than 64 MiB", false},
  };
  for (const Case& c : cases) {
    TestContext t;
    t.ctx.cwd = dir_;
    const Result<int> s = run_mib_args(t.ctx, c.args);
    ASSERT_FALSE(s) << c.name;
    EXPECT_EQ(s.error().cause<UsageError>() != nullptr, c.usage) << c.name;
    // An empty message means that the text is not compared here; that of the missing file is
    // checked after the loop.
    if (!c.message.empty()) {
      EXPECT_EQ(s.error().to_string(), c.message) << c.name;
    }
    EXPECT_EQ(t.out.text(), "") << c.name;
    EXPECT_EQ(t.err.text(), "") << c.name;
  }
  TestContext t;
  t.ctx.cwd = dir_;
  const Result<int> s = run_mib_args(t.ctx, {.files = {"t.txt", "missing.txt"}});
  EXPECT_EQ(s.error().to_string(), (dir_ / "missing.txt").string() + ": No such file or directory (os error 2)");
}

// A module file changed after the command read it, while it parses or as it
// is about to print, ends the command with an error naming the file and
// nothing printed: no output may hold bytes the file no longer holds, and no
// object is unknown for a text the file no longer holds.
TEST_F(MibCommandTest, AModuleChangedAfterItWasReadIsRefused) {
  // The new name has as many letters as the old one, so the file keeps its size and a comparison
  // of sizes alone would not notice the change.
  std::string renamed = kObjects;
  renamed.replace(renamed.find("uptime"), 6, "uptame");
  using Change = std::function<void(const fs::path&)>;
  // Writes into the existing file, so the path still leads to the same file with other content.
  // The closure copies the text because the parameter is gone when the change is made.
  const auto saved = [](const std::string& text) -> Change {
    return [text](const fs::path& f) { std::ofstream(f, std::ios::trunc) << text; };
  };
  const Change cut = [](const fs::path& f) { fs::resize_file(f, 10); };
  // Renaming puts a different file at the path, while the one that was read is left unaltered.
  const Change replaced = [&](const fs::path& f) {
    std::ofstream(f.string() + ".new") << renamed;
    fs::rename(f.string() + ".new", f);
  };
  const Change removed = [](const fs::path& f) { fs::remove(f); };
  struct Case {
    const char* name;
    // The step name at which run_mib's callback makes the change: "read" or "output".
    const char* step;
    std::string before;
    Change change;
  };
  // In the case that starts from `renamed`, the text first read has no `uptime`; the run must
  // report the changed file and not an unknown object.
  const std::vector<Case> cases = {
      {"cut during the parse", "read", kObjects, cut},
      {"cut before the output", "output", kObjects, cut},
      {"saved again in place during the parse", "read", kObjects, saved(renamed)},
      {"saved again in place before the output", "output", kObjects, saved(renamed)},
      {"saved again, now defining the object asked for", "read", renamed, saved(kObjects)},
      {"grown during the parse", "read", kObjects,
       saved(std::string(kObjects) + "more OBJECT IDENTIFIER ::= { top 5 }\n")},
      {"replaced by a new file before the output", "output", kObjects, replaced},
      {"removed before the output", "output", kObjects, removed},
  };
  // t.txt comes second, so the error has to name the file that changed and not just the first one.
  const std::vector<MibArgs> args = {
      {.files = {"bad.txt", "t.txt"}},
      {.objects = {"uptime"}, .telegraf = true, .files = {"bad.txt", "t.txt"}},
  };
  for (const Case& c : cases) {
    for (const bool json : {false, true}) {
      for (const MibArgs& a : args) {
        // Written anew for each run, since the previous run's change has cut, replaced or removed
        // it.
        std::ofstream(dir_ / "t.txt", std::ios::trunc) << c.before;
        TestContext t;
        t.ctx.cwd = dir_;
        t.ctx.json = json;
        const Status s = run_mib(t.ctx, a, [&](std::string_view step) {
          if (step == c.step) c.change(dir_ / "t.txt");
        });
        const std::string name = std::string(c.name) + (json ? ", JSON" : "") + (a.telegraf ? ", telegraf" : "");
        EXPECT_EQ(s ? std::string("no error") : s.error().to_string(),
                  (dir_ / "t.txt").string() + ": the file changed while it was read")
            << name;
        EXPECT_EQ(t.out.text().find('\0'), std::string::npos) << name;
        EXPECT_EQ(t.out.text(), "") << name;
        EXPECT_EQ(t.err.text(), "") << name;
      }
    }
  }
}

// The module itself is good, so the error can come only from the failed write, which has to be
// reported and not end as success.
TEST_F(MibCommandTest, FailedStandardOutputIsAnError) {
  t_.out.fail_writes();
  EXPECT_FALSE(run({.files = {"t.txt"}}));
}

}  // namespace
}  // namespace wick
