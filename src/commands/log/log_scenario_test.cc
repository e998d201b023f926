// `log` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include "commands/testing/working_copy_scenario.h"

namespace wick {
namespace {

class LogCommandTest : public WorkingCopyScenarioTest {};

TEST_F(LogCommandTest, Queries) {
  // The pull sets up a working copy that knows layers/web.toml, so the log run can map a local
  // name to that spec path.
  pull(3, {{"layers/web.toml", web}});
  const std::string history = R"({"items":[]})";
  server.on("GET", "/api/v1/spec/history?path=layers%2Fweb.toml&limit=5", json_reply(200, history));
  server.on("GET", "/api/v1/spec/revisions?limit=20", json_reply(200, history));
  // Running from layers/ makes the bare "web.toml" depend on the current directory; its spec path
  // carries a slash, sent as %2F.
  wickctl.set_working_directory(wc / "layers");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"log", "web.toml", "--limit", "5"}, {"log"}}) {
    const RunResult r = wickctl.run(args);
    EXPECT_EQ(r.status, 0) << args.size() << ": " << r.err;
  }
  const auto sent = targets();
  // Just the last two targets are compared, so requests sent earlier do not matter; the second
  // also proves the default limit of 20.
  EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
            (std::vector<std::string>{"GET /api/v1/spec/history?path=layers%2Fweb.toml&limit=5",
                                      "GET /api/v1/spec/revisions?limit=20"}));
}

TEST_F(LogCommandTest, GrammarRefusals) { expect_refused({{"log", "--limit", "x"}, {"log", "a", "b"}}); }

}  // namespace
}  // namespace wick
