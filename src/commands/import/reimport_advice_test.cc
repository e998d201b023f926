// The way a hand-edit refusal gives to keep the edits, followed through the
// server: submitted, merged and brought in by `rebase`, the edits are in the
// base revision, and the import then replaces the file.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "commands/testing/working_copy_scenario.h"

namespace wick {
namespace {

// The fixture supplies the working copy helpers, the wickctl runner and the server whose replies
// the test sets.
class ReimportAdvice : public WorkingCopyScenarioTest {};

// The same import command runs four times: it writes the layer, is refused after the edit, is
// refused again after the submit, and goes through after the rebase.
TEST_F(ReimportAdvice, EditsSubmittedFirstAreKept) {
  pull(3, {{"layers/web.toml", web}});
  std::filesystem::create_directories(wickctl.dir() / "web-01");
  WickctlRunner::write_file(wickctl.dir() / "web-01/telegraf.conf", "[[inputs.cpu]]\n");
  // The path is relative to the working copy, which lies beside web-01 in the runner's directory.
  const std::vector<std::string> import = {"import", "telegraf", "../web-01/telegraf.conf"};
  ASSERT_EQ(wickctl.run(import).status, 0);
  const std::string layer = "layers/imported/telegraf.toml";
  std::string edited = read(layer);
  const auto at = edited.find("precedence = 400");
  ASSERT_NE(at, std::string::npos) << edited;
  // 16 is the length of "precedence = 400", so just the value changes and the rest of the layer
  // stays as the import wrote it.
  edited.replace(at, 16, "precedence = 500");
  write(layer, edited);
  // Compared in full, so a change to the wording of the refusal has to be made here too.
  const std::string refusal =
      "error: refusing to replace " + layer +
      ": it was edited after the import of ../web-01/telegraf.conf wrote it, and importing again would lose those "
      "edits; to keep them, submit them and import again once `rebase` has brought them in, or copy the file out of "
      "the working copy and remove it; to discard them, remove the file first\n";
  EXPECT_EQ(wickctl.run(import).err, refusal);

  // The replies for a submit that goes straight through: the change set is created, its validation
  // has already succeeded, and it is approved.
  server.on("POST", "/api/v1/change-sets",
            json_reply(201, R"({"id":"cs-1","number":12,"state":"draft","files_changed":1})"));
  server.on("POST", "/api/v1/change-sets/cs-1/validate", json_reply(202, R"({"id":"op1","state":"succeeded"})"));
  server.on("GET", "/api/v1/change-sets/cs-1",
            json_reply(200, R"({"number":12,"validation":{"ok":true},"validated":true,"digest":"d1"})"));
  server.on("POST", "/api/v1/change-sets/cs-1/submit",
            json_reply(200, R"({"number":12,"state":"in_review","approved":true})"));
  const RunResult submitted = wickctl.run({"changeset", "submit", "-m", "tuned"});
  ASSERT_EQ(submitted.status, 0) << submitted.err;
  bool sent = false;
  for (const RecordedRequest& r : server.requests()) {
    if (r.method == "POST" && r.target == "/api/v1/change-sets") {
      // The exact target leaves out the validate and submit requests, whose paths are longer. The
      // text looked for has no quotes or line breaks, so JSON escaping would not alter it.
      sent = r.body.find("precedence = 500") != std::string::npos;
    }
  }
  EXPECT_TRUE(sent);
  // Submitted is not yet in the base revision.
  EXPECT_EQ(wickctl.run(import).err, refusal);

  // Revision 4 holds the layer as edited, and the change set now answers as merged, so the rebase
  // has the edits to bring in.
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision":4})"));
  server.on("GET", revision_archive_target(4), revision_archive_reply({{"layers/web.toml", web}, {layer, edited}}));
  server.on("GET", "/api/v1/change-sets/cs-1", json_reply(200, R"({"state":"merged"})"));
  const RunResult rebased = wickctl.run({"rebase"});
  ASSERT_EQ(rebased.status, 0) << rebased.err;
  const RunResult replaced = wickctl.run(import);
  ASSERT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(replaced.out, "telegraf.conf \u2192 " + layer + " (1 instance(s))\n  replaces " + layer + "\n");
  // The import writes the layer afresh from its input, so the edit leaves the working file but
  // remains in the base copy checked next.
  EXPECT_EQ(read(layer).find("precedence = 500"), std::string::npos);
  EXPECT_EQ(read(".glimmerwick/base/" + layer), edited);
}

}  // namespace
}  // namespace wick
