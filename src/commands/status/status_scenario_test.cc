// `status` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"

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

TEST_F(StatusCommandTest, GrammarRefusals) {
  expect_refused({{"status", "x"}});
}

}  // namespace
}  // namespace wick
