// `rebase` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"

namespace wick {
namespace {

class RebaseCommandTest : public WorkingCopyScenarioTest {};

TEST_F(RebaseCommandTest, Rebase) {
  const std::string base_text = "a\nb\nc\n";
  pull(3, {{"layers/web.toml", web}, {"layers/merge.toml", base_text}, {"layers/clash.toml", base_text}});
  write("layers/merge.toml", "x\nb\nc\n");
  write("layers/clash.toml", "a\nmine\nc\n");
  write("layers/web.toml", layer_text("web", 1));  // layout only: takes the new text
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision":4})"));
  const std::string web4 = canonical_layer("layers/web.toml", "web", 4);
  server.on("GET", revision_archive_target(4),
            revision_archive_reply({{"layers/web.toml", web4},
                                    {"layers/merge.toml", "a\nb\nz\n"},
                                    {"layers/clash.toml", "a\ntheirs\nc\n"},
                                    {"layers/new.toml", db}}));

  const RunResult r = wickctl.run({"rebase"});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.out, "rebased:       r3 \u2192 r4\nfiles updated: 4\nconflict: layers/clash.toml\n");
  EXPECT_EQ(read("layers/merge.toml"), "x\nb\nz\n");
  EXPECT_EQ(read("layers/clash.toml"), "a\n<<<<<<< working copy\nmine\n=======\ntheirs\n>>>>>>> r4\nc\n");
  EXPECT_EQ(read("layers/web.toml"), web4);
  EXPECT_EQ(read("layers/new.toml"), db);
  EXPECT_EQ(read(".glimmerwick/base.json"), "{\n  \"revision\": 4\n}\n");
  EXPECT_EQ(read(".glimmerwick/base/layers/clash.toml"), "a\ntheirs\nc\n");

  // At the latest revision only base.json is written; a merged change set
  // is dropped from it.
  write(".glimmerwick/base.json",
        "{\"revision\": 4, \"change_set\": {\"id\": \"c1\", \"number\": 2, \"state\": \"open\"}}");
  server.on("GET", "/api/v1/change-sets/c1", json_reply(200, R"({"state":"merged"})"));
  const RunResult again = wickctl.run({"-o", "json", "rebase"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Json::parse(again.out), Json::parse(R"({"changed":[],"conflicts":[],"revision":4})"));
  EXPECT_EQ(read(".glimmerwick/base.json"), "{\n  \"revision\": 4\n}\n");
  EXPECT_EQ(read("layers/clash.toml"), "a\n<<<<<<< working copy\nmine\n=======\ntheirs\n>>>>>>> r4\nc\n");
}

// A record of unchanged files that holds an edited file with its present
// stamps does not make the rebase take the revision's file over the edit:
// it compares the bytes.
TEST_F(RebaseCommandTest, RebaseMergesTheEditWhateverTheRecordSays) {
  pull(3, {{"layers/merge.toml", "a\nb\nc\n"}});
  write("layers/merge.toml", "x\nb\nc\n");
  plant_clean_record({"layers/merge.toml"});
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision":4})"));
  server.on("GET", revision_archive_target(4), revision_archive_reply({{"layers/merge.toml", "a\nb\nz\n"}}));
  const RunResult r = wickctl.run({"rebase"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read("layers/merge.toml"), "x\nb\nz\n");
}

TEST_F(RebaseCommandTest, GrammarRefusals) { expect_refused({{"rebase", "x"}}); }

}  // namespace
}  // namespace wick
