// `restore` end to end: the real binary in a working copy against the
// scripted HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"

namespace wick {
namespace {

class RestoreCommandTest : public WorkingCopyScenarioTest {};

// One run covers both outcomes for a file: replaced by its content at the revision, or removed
// because the revision lacks it.
TEST_F(RestoreCommandTest, Restore) {
  pull(3, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  // Taken before the restore, to show later that only working files change and the base stays at
  // the pulled revision.
  const std::string base_json = read(".glimmerwick/base.json");
  const std::string old_web = canonical_layer("layers/web.toml", "web", 9);
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml",
            ScriptedReply{200, {{"content-type", "application/toml"}}, old_web});
  // A 404 for the file alone could also mean an unknown revision. The command therefore asks for
  // the revision itself, and the 200 scripted next makes this an absent file, hence a removal.
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fdb.toml", json_reply(404, "{}"));
  server.on("GET", "/api/v1/spec/revisions/2", json_reply(200, R"({"revision":2})"));

  const RunResult r = wickctl.run({"restore", "--revision", "2", "layers/web.toml", "layers/db.toml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "restored layers/web.toml from r2\nremoved (absent at) layers/db.toml from r2\n");
  EXPECT_EQ(read("layers/web.toml"), old_web);
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/db.toml"));
  EXPECT_EQ(read(".glimmerwick/base.json"), base_json);
  const auto requests = server.requests();
  // Found by target, not by position, so the check doesn't depend on which other requests were
  // recorded or in what order.
  const auto file_request = std::find_if(requests.begin(), requests.end(), [](const RecordedRequest& q) {
    return q.target == "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml";
  });
  // Must stop the test on failure, since the next line dereferences the iterator.
  ASSERT_NE(file_request, requests.end());
  EXPECT_EQ(file_request->header("accept"), "application/toml");

  // The file already holds this content from the first run; it is restored and reported all the
  // same.
  const RunResult json = wickctl.run({"-o", "json", "restore", "--revision", "2", "layers/web.toml"});
  EXPECT_EQ(Json::parse(json.out),
            Json::parse(R"({"items":[{"deleted":false,"path":"layers/web.toml","revision":2}]})"));
}

// Each case must fail with its exact message and leave the working file as pulled.
TEST_F(RestoreCommandTest, RestoreFailures) {
  pull(3, {{"layers/web.toml", web}});
  // Both the file and its revision answer 404, which turns the error into "does not exist" instead
  // of a removal.
  server.on("GET", "/api/v1/spec/revisions/8/files?path=layers%2Fweb.toml", json_reply(404, "{}"));
  server.on("GET", "/api/v1/spec/revisions/8", json_reply(404, "{}"));
  // Replies are served in turn. 418 is neither 200 nor 404, so the file is asked for again without
  // the accept header; that succeeds, leaving no API error to report, and the first status is
  // shown as "HTTP 418".
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml",
            {ScriptedReply{418, {}, "teapot"}, ScriptedReply{200, {}, "fine now"}});
  // Here the second request is refused as well, and its JSON body supplies the message "409 try
  // later" and exit status 3.
  server.on("GET", "/api/v1/spec/revisions/4/files?path=layers%2Fweb.toml",
            {ScriptedReply{409, {}, ""}, json_reply(409, R"({"title":"locked","detail":"try later"})")});
  // The byte 0xff cannot occur in UTF-8, so the body is rejected despite its status of 200.
  server.on("GET", "/api/v1/spec/revisions/5/files?path=layers%2Fweb.toml",
            ScriptedReply{200, {}, std::string("bad \xff utf8")});
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // In the "notes.txt" case a good path comes first: the whole list is judged before anything is
  // fetched.
  const std::vector<Case> cases = {
      {"unknown revision", {"restore", "--revision", "8", "layers/web.toml"}, 1, "error: revision 8 does not exist\n"},
      {"other status, then fine", {"restore", "--revision", "2", "layers/web.toml"}, 1, "error: HTTP 418\n"},
      {"other status, then refused", {"restore", "--revision", "4", "layers/web.toml"}, 3, "error: 409 try later\n"},
      {"not UTF-8",
       {"restore", "--revision", "5", "layers/web.toml"},
       1,
       "error: stream did not contain valid UTF-8\n"},
      {"not a spec path",
       {"restore", "--revision", "2", "layers/web.toml", "notes.txt"},
       1,
       "error: notes.txt is not a spec path\n"},
      {"the marker directory",
       {"restore", "--revision", "2", ".glimmerwick/base.json"},
       1,
       "error: .glimmerwick/base.json is not a spec path\n"},
      {"outside",
       {"restore", "--revision", "2", "../x.toml"},
       1,
       "error: ../x.toml is outside the working copy " + wc.string() + "\n"},
  };
  for (const auto& c : cases) {
    // Requests accumulate over the cases, so each one compares with its own starting count.
    const std::size_t before = server.requests().size();
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_EQ(read("layers/web.toml"), web) << c.name;
    // The path errors are recognised by their wording; the other cases need the server to fail.
    if (c.err.find("spec path") != std::string::npos || c.err.find("outside") != std::string::npos) {
      EXPECT_EQ(server.requests().size(), before) << c.name << ": checked before any request";
    }
  }
}

// The first line lacks the required revision, the second the files.
TEST_F(RestoreCommandTest, GrammarRefusals) { expect_refused({{"restore", "a.toml"}, {"restore", "--revision", "1"}}); }

}  // namespace
}  // namespace wick
