// `diff` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wick
