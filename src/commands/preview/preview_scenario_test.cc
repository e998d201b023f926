// The previews inside a working copy: the real binary and the scripted
// server.
#include <gtest/gtest.h>

#include "api/testing/scenario.h"

namespace wick {
namespace {

// A working copy at r4: layers/a.toml changed, layers/b.toml deleted.
std::vector<ScenarioFile> preview_working_copy(const std::string& a = "y\n") {
  // The copy has no file layers/b.toml although the base does, which makes it a deletion, and
  // layers/a.toml differs from its base text "x\n". The base files must stay as they are for both
  // changes to show up in the overlay. The argument lets a case put other bytes into a.toml, as
  // the one with "\xff" does.
  return {{".glimmerwick/base.json", "{\n  \"revision\": 4\n}\n"},
          {".glimmerwick/base/layers/a.toml", "x\n"},
          {".glimmerwick/base/layers/b.toml", "b\n"},
          {"layers/a.toml", a}};
}

// The overlay that preview_working_copy gives with its default text: "y\n" here must agree with
// the default there. The braces are left out so that a case can add fields of its own, such as "{"
// + kOverlay + ,"group_by":"owner"}. Here a deleted file has null as its content, which keeps it
// apart from a file that became empty.
const char* const kOverlay = R"("base_revision":4,"changes":[{"content":"y\n","path":"layers/a.toml"},{"content":null,"path":"layers/b.toml"}])";

// With a single agent the host needs no --kind, so render and explain both go on to the target
// {"agent_id":"v1"}.
Exchange host_with_vector() {
  return {.target = "/api/v1/hosts/web", .reply = json_reply(200, R"({"name":"web","agents":[{"id":"v1","kind":"vector"}]})")};
}

// The HTTP status is 200 in each case: a spec that fails its checks is told by the body, as with
// "ok":false for validate, and not by the status.
Exchange preview_post(std::string target, std::string body, std::string reply) {
  return {.method = "POST", .target = std::move(target), .json_body = std::move(body), .reply = json_reply(200, reply)};
}

// A case without exchanges expects that nothing is sent. Exit status 1 stands for a failure found
// while running, 2 for a command line the grammar refuses, 3 for a validation that did not pass.
TEST(PreviewScenarios, InsideAWorkingCopy) {
  // In the filter case both PATHS name the same file, and its error is printed once. The error
  // without a file is printed as well, as no path could select it. Of the two for layers/c.toml,
  // the error is counted in "1 error(s) in other files" and the warning is left out of text and
  // count. The "\xff" case gives a missing path too, so its message proves which check comes
  // first.
  run_scenarios({
      {.name = "render sends the overlay, a deletion with null content",
       .args = {"render", "web"},
       .files = preview_working_copy(),
       .exchanges = {host_with_vector(),
                     preview_post("/api/v1/preview/render", std::string("{") + kOverlay + R"(,"target":{"agent_id":"v1"}})",
                          R"({"content":"out\n"})")},
       .out = "out\n"},
      {.name = "explain --base sends the base revision and no changes",
       .args = {"explain", "web", "inputs.cpu", "--base"},
       .files = preview_working_copy(),
       .exchanges = {host_with_vector(),
                     preview_post("/api/v1/preview/explain",
                          R"({"base_revision":4,"changes":[],"path":"inputs.cpu","target":{"agent_id":"v1"}})", "{}")}},
      {.name = "impact sends the overlay and group_by",
       .args = {"impact", "--by", "owner"},
       .files = preview_working_copy(),
       .exchanges = {preview_post("/api/v1/preview/impact", std::string("{") + kOverlay + R"(,"group_by":"owner"})", "{}")}},
      {.name = "validate filters by PATHS and counts the hidden errors",
       .args = {"validate", "layers/a.toml", "./layers/a.toml"},
       .files = preview_working_copy(),
       .exchanges = {preview_post("/api/v1/preview/validate",
                          std::string("{") + kOverlay + R"(,"levels":["syntax","spec","schema"]})",
                          R"({"ok":false,"diagnostics":[
                              {"level":"spec","severity":"error","code":"a.b","message":"here","file":"layers/a.toml"},
                              {"level":"spec","severity":"error","code":"a.b","message":"there","file":"layers/c.toml"},
                              {"level":"spec","severity":"warning","code":"a.b","message":"w","file":"layers/c.toml"},
                              {"level":"spec","severity":"error","code":"a.b","message":"nowhere"}]})")},
       .out = "error [spec] layers/a.toml: here (a.b)\nerror [spec] nowhere (a.b)\n"
              "failed: 0 file(s) changed, 0 artifact(s) rendered; 1 error(s) in other files\n",
       .status = 3},
      {.name = "a path that names nothing sends nothing",
       .args = {"validate", "layers/zz.toml"},
       .files = preview_working_copy(),
       .err = "error: layers/zz.toml does not exist in the working copy\n",
       .status = 1},
      {.name = "the working copy is read before PATHS are checked",
       .args = {"validate", "layers/zz.toml"},
       .files = preview_working_copy("\xff\n"),
       .err = "error: layers/a.toml: file is not UTF-8 text\n",
       .status = 1},
      {.name = "a path outside the working copy",
       .args = {"validate", "/"},
       .files = preview_working_copy(),
       .err = "error: / is outside the working copy {dir}\n",
       .status = 1},
      {.name = "render without a host is refused",
       .args = {"render"},
       .err = "error: the following required arguments were not provided:\n  <HOST>\n\n"
              "Usage: wickctl render [OPTIONS] <HOST>\n\nFor more information, try '--help'.\n",
       .status = 2},
      {.name = "a capitalised kind is refused",
       .args = {"render", "web", "--kind", "Vector"},
       .err = "error: invalid value 'Vector' for '--kind <KIND>'\n"
              "  [possible values: telegraf, elastic-agent, glimmerwick-agent, vector, logstash]\n\n"
              "  tip: a similar value exists: 'vector'\n\n"
              "Usage: wickctl render [OPTIONS] <HOST>\n\nFor more information, try '--help'.\n",
       .status = 2},
  });
}

}  // namespace
}  // namespace wick
