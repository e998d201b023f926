// `status` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include "api/testing/hostile_values.h"
#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

class StatusCommandTest : public WorkingCopyScenarioTest {};

TEST_F(StatusCommandTest, StatusOfTheOverlay) {
  change_overlay();

  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "base r3\nM layers/web.toml\nA layers2/new.toml  (1 syntax error(s))\nD routes/r.toml\n");

  const RunResult json = wickctl.run({"-o", "json", "status"});
  const Json parsed = Json::parse(json.out);
  EXPECT_EQ(parsed["files"], Json::parse(R"([{"change":"modified","path":"layers/web.toml"},
      {"change":"added","path":"layers2/new.toml"},{"change":"deleted","path":"routes/r.toml"}])"));
  EXPECT_TRUE(server.requests().size() == 1) << "status sends nothing";
}

// The state stored from a submit reply is still the server's text when
// status prints it, run after run: escaped, and kept on its line.
TEST_F(StatusCommandTest, StoredStateIsEscaped) {
  pull(3, {{"layers/web.toml", web}});
  for (const HostileValue& v : hostile_values()) {
    write(".glimmerwick/base.json", R"({"revision": 3, "change_set": {"id": "cs-1", "number": 12, "state": )" +
                                        json_string_literal(v.raw) + "}}\n");
    const RunResult r = wickctl.run({"status"});
    EXPECT_EQ(r.status, 0) << v.name << ": " << r.err;
    EXPECT_EQ(r.out, "base r3, change set CS-12 (" + v.shown + " when last submitted)\nno changes\n") << v.name;
    const RunResult json = wickctl.run({"-o", "json", "status"});
    EXPECT_EQ(Json::parse(json.out)["change_set"]["state"], v.raw) << v.name;
  }
}

TEST_F(StatusCommandTest, GrammarRefusals) { expect_refused({{"status", "x"}}); }

}  // namespace
}  // namespace wick
