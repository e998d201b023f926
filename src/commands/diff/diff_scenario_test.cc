// `diff` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <unistd.h>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"

namespace wick {
namespace {

class DiffCommandTest : public WorkingCopyScenarioTest {};

TEST_F(DiffCommandTest, DiffOfTheOverlay) {
  change_overlay();

  const RunResult layers = wickctl.run({"diff", "layers"});
  EXPECT_EQ(layers.status, 0) << layers.err;
  EXPECT_NE(layers.out.find("--- a/layers/web.toml"), std::string::npos) << layers.out;
  EXPECT_NE(layers.out.find("+precedence = 5"), std::string::npos) << layers.out;
  EXPECT_EQ(layers.out.find("layers2"), std::string::npos) << layers.out;
  EXPECT_EQ(layers.out.find("layers/db.toml"), std::string::npos) << layers.out;

  const RunResult stat_json = wickctl.run({"-o", "json", "diff", "--stat", "layers/"});
  const Json rows = Json::parse(stat_json.out);
  EXPECT_EQ(rows["from"], 3);
  ASSERT_EQ(rows["files"].size(), 1u) << stat_json.out;
  EXPECT_EQ(rows["files"][0]["path"], "layers/web.toml");

  const RunResult stat = wickctl.run({"diff", "--stat"});
  EXPECT_NE(stat.out.find("3 file(s) changed"), std::string::npos) << stat.out;

  const RunResult outside = wickctl.run({"diff", "../elsewhere"});
  EXPECT_EQ(outside.status, 1);
  EXPECT_EQ(outside.err, "error: ../elsewhere is outside the working copy " + wc.string() + "\n");
  EXPECT_TRUE(server.requests().size() == 1) << "diff sends nothing";
}

// A spec file may hold any bytes. The table shows them as they are; JSON
// text must stay UTF-8, so there each invalid sequence becomes U+FFFD.
TEST_F(DiffCommandTest, DiffOfBytesThatAreNotUtf8) {
  pull(3, {{"layers/web.toml", web}});
  const std::string r = "\ufffd";
  struct Case {
    const char* name;
    std::string line;       // the added file's one line
    std::string json_line;  // that line as the JSON text's `unified` holds it
  };
  const std::vector<Case> cases = {
      {"invalid byte",
       "a\xff"
       "b",
       "a" + r + "b"},
      {"sequence cut by the line end", "a\xe2\x82", "a" + r},
      {"four-byte sequence cut short",
       "\xf0\x9f\x98"
       "z",
       r + "z"},
      {"overlong form", "\xc0\xaf", r + r},
      {"surrogate", "\xed\xa0\x80", r + r + r},
      {"valid multibyte text kept", "\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600"},
  };
  const std::string head = "--- a/layers/x.toml\n+++ b/layers/x.toml\n@@ -0,0 +1 @@\n+";
  for (const auto& c : cases) {
    write("layers/x.toml", c.line + "\n");
    const RunResult json = wickctl.run({"-o", "json", "diff", "layers/x.toml"});
    ASSERT_EQ(json.status, 0) << c.name << ": " << json.err;
    ASSERT_TRUE(Json::accept(json.out)) << c.name << ": not JSON: " << json.out;
    const Json rows = Json::parse(json.out);
    ASSERT_EQ(rows["files"].size(), 1u) << c.name;
    EXPECT_EQ(rows["files"][0]["unified"], head + c.json_line + "\n") << c.name;

    const RunResult table = wickctl.run({"diff", "layers/x.toml"});
    EXPECT_EQ(table.status, 0) << c.name << ": " << table.err;
    EXPECT_EQ(table.out, head + c.line + "\n") << c.name;
  }
}

// `diff` writes each file's diff as it is made. What that could break,
// row by row: a file that cannot be read still prints its error alone, a
// failed write ends the command with its error (a reader gone, quietly),
// and the JSON text is the whole document's, byte for byte.
TEST(DiffStreaming, ErrorsStandAloneAndTheBytesStayTheSame) {
  const ScenarioFile base_json{".glimmerwick/base.json", "{\"revision\": 4}\n"};
  // layers/a.toml's diff is larger than a batch of output, so that it would
  // be written before b.toml is read.
  std::string long_base, long_work;
  for (int i = 0; i < 20000; ++i) {
    long_base += "line " + std::to_string(i) + "\n";
    long_work += "LINE " + std::to_string(i) + "\n";
  }
  const std::vector<ScenarioFile> changed = {
      base_json,
      {".glimmerwick/base/layers/a.toml", long_base},
      {".glimmerwick/base/layers/b.toml", "b\n"},
      {".glimmerwick/base/layers/c.toml", "c\n"},
      {"layers/a.toml", long_work},
      {"layers/b.toml", "b2\n"},
      {"layers/c.toml", "c2\n"},
  };
  // Past the bound of a working-copy file; sparse, so that it costs nothing.
  const auto b_too_large = [](const std::filesystem::path& dir) {
    std::filesystem::resize_file(dir / "layers/b.toml", (std::size_t{64} << 20) + 1);
  };
  const std::string too_large = "error: reading {dir}/layers/b.toml: file is larger than 64 MiB\n";
  const std::string full = "error: writing to standard output: No space left on device (os error 28)\n";
  std::vector<Scenario> rows = {
      {.name = "a file that cannot be read after a large diff: the error alone",
       .args = {"diff"},
       .files = changed,
       .err = too_large,
       .status = 1,
       .prepare_dir = b_too_large},
      {.name = "the same in JSON: no part of a document",
       .args = {"-o", "json", "diff"},
       .files = changed,
       .err = too_large,
       .status = 1,
       .prepare_dir = b_too_large},
      {.name = "standard output full",
       .args = {"diff"},
       .files = changed,
       .err = full,
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "standard output full, JSON",
       .args = {"-o", "json", "diff"},
       .files = changed,
       .err = full,
       .status = 1,
       .stdout_path = "/dev/full"},
      {.name = "a reader gone: quietly", .args = {"diff"}, .files = changed, .status = 141, .stdout_reader_gone = true},
      {.name = "JSON of an added, a deleted and a modified file, byte for byte",
       .args = {"-o", "json", "diff"},
       .files = {base_json,
                 {".glimmerwick/base/layers/gone.toml", "g\n"},
                 {".glimmerwick/base/layers/m.toml", "m\n"},
                 {"layers/m.toml", "m\xff\n"},
                 {"layers/new.toml", "n\tx"}},
       .out = "{\n  \"files\": [\n"
              "    {\n      \"change\": \"deleted\",\n      \"path\": \"layers/gone.toml\",\n"
              "      \"unified\": \"--- a/layers/gone.toml\\n+++ b/layers/gone.toml\\n@@ -1 +0,0 @@\\n-g\\n\"\n    },\n"
              "    {\n      \"change\": \"modified\",\n      \"path\": \"layers/m.toml\",\n"
              "      \"unified\": \"--- a/layers/m.toml\\n+++ b/layers/m.toml\\n@@ -1 +1 @@\\n-m\\n+m\ufffd\\n\"\n"
              "    },\n"
              "    {\n      \"change\": \"added\",\n      \"path\": \"layers/new.toml\",\n"
              "      \"unified\": \"--- a/layers/new.toml\\n+++ b/layers/new.toml\\n@@ -0,0 +1 @@\\n+n\\tx\\n\\\\ No "
              "newline at end of file\\n\"\n    }\n  ],\n  \"from\": 4\n}\n"},
  };
  // Root reads any file: a file without the right to read it only fails
  // for others.
  if (::geteuid() != 0) {
    rows.push_back({.name = "a file without the right to read it: the error alone",
                    .args = {"diff"},
                    .files = changed,
                    .err = "error: reading {dir}/layers/b.toml: Permission denied (os error 13)\n",
                    .status = 1,
                    .prepare_dir = [](const std::filesystem::path& dir) {
                      std::filesystem::permissions(dir / "layers/b.toml", std::filesystem::perms::none);
                    }});
  }
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
