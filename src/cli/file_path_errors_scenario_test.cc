// A file that cannot be written or read is named in the error, and a name
// the server chose is said to be the server's: the system's text alone
// ("Is a directory") leaves the operator guessing which file it was.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "commands/testing/journey_testdata.h"
#include "core/json.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Carries a download's raw body with no content type set.
ScriptedReply bytes_reply(std::string body) { return ScriptedReply{.status = 200, .body = std::move(body)}; }

// Longer than any file name may be.
const std::string kLongName = std::string(300, 'n');

// Errors that blame the server's choice of name appear only where the reply supplied it; a path
// the operator typed is reported without that prefix.
TEST(FilePathErrors, WritesNameTheirFile) {
  // Resolves the host "edge" to agent e1, whose id the diagnostics requests below then use.
  const Exchange edge_host{.target = "/api/v1/hosts/edge",
                           .reply = json_reply(200, R"({"agents": [{"id": "e1", "kind": "elastic-agent"}]})")};
  // The file name is pasted into the JSON as it is, so it must hold nothing that needs escaping,
  // such as a quote or a backslash.
  const auto diagnostics = [](const std::string& file_name) {
    return Exchange{.target = "/api/v1/agents/e1/diagnostics",
                    .reply = json_reply(200, R"({"items": [{"action_id": "a1", "file_name": ")" + file_name + "\"}]}")};
  };
  const Exchange bundle{.target = "/api/v1/agents/e1/diagnostics/a1/bundle", .reply = bytes_reply("ZIP")};
  const std::string journey = journey_testdata("browser.toml");
  // Dumping the journey text as a JSON value quotes and escapes its line breaks and quotes, so the
  // expected body stays valid JSON. The evidence part goes in unescaped and must be a plain name.
  const auto try_with_evidence = [&](const std::string& part) {
    return Exchange{
        .method = "POST",
        .target = "/api/v1/tools/journeys/try",
        .json_body = R"({"content":)" + Json(journey).dump() + R"(,"path":"journeys/login.toml"})",
        .reply = json_reply(200, R"({"result":"passed","evidence":[{"part":")" + part + R"(","data":"QQ=="}]})")};
  };
  // The index and the kind make up the local file name together with the media type: 0, "shot" and
  // image/png give `0-shot.png`, the path that the directory scenario blocks.
  const Exchange run{.target = "/api/v1/journey-runs/r1",
                     .reply = json_reply(200, R"({"evidence":[{"idx":0,"kind":"shot","media_type":"image/png"}]})")};
  const Exchange evidence{.target = "/api/v1/journey-runs/r1/evidence/0", .reply = bytes_reply("PNG")};
  // Makes a hook that runs later, so the inner lambda copies the pointer; a reference to the
  // parameter would dangle by then. Missing parents are created too: "out/result.json" gives two
  // directories.
  const auto make_dir = [](const char* relative) {
    return [relative](const fs::path& dir) { fs::create_directories(dir / relative); };
  };
  // The 300-letter name exceeds the 255 bytes Linux file systems commonly allow, so creating the
  // file fails with error 36. Where `--evidence` names a regular file, only the run is scripted
  // and not the evidence, as the command fails before fetching it. `journey try` differs: its
  // request is answered before the output path is refused.
  run_scenarios({
      {.name = "diagnostics download --out of a directory",
       .args = {"agent", "diagnostics", "download", "edge", "a1", "--out", "d/"},
       .exchanges = {edge_host, diagnostics("diag.zip"), bundle},
       .err = "error: writing {dir}/d/: Is a directory (os error 21)\n",
       .status = 1,
       .prepare_dir = make_dir("d")},
      {.name = "diagnostics download under a name the server chose, too long",
       .args = {"agent", "diagnostics", "download", "edge", "a1"},
       .exchanges = {edge_host, diagnostics(kLongName + ".zip"), bundle},
       .err = "error: the bundle takes its name from the server: writing {dir}/" + kLongName +
              ".zip: File name too long (os error 36)\n",
       .status = 1},
      {.name = "journey try --out where result.json is a directory",
       .args = {"journey", "try", "login.toml", "--out", "out"},
       .files = {{"login.toml", journey}},
       .exchanges = {try_with_evidence("shot.png")},
       .err = "error: writing {dir}/out/result.json: Is a directory (os error 21)\n",
       .status = 1,
       .prepare_dir = make_dir("out/result.json")},
      {.name = "journey try --out of a regular file",
       .args = {"journey", "try", "login.toml", "--out", "login.toml"},
       .files = {{"login.toml", journey}},
       .exchanges = {try_with_evidence("shot.png")},
       .err = "error: writing {dir}/login.toml: Not a directory (os error 20)\n",
       .status = 1},
      {.name = "journey try --out, evidence under a name the server chose, too long",
       .args = {"journey", "try", "login.toml", "--out", "out"},
       .files = {{"login.toml", journey}},
       .exchanges = {try_with_evidence(kLongName)},
       .err = "error: evidence[0] takes its name from the server: writing {dir}/out/" + kLongName +
              ": File name too long (os error 36)\n",
       .status = 1},
      {.name = "journey run-show --evidence, a directory where the server's name goes",
       .args = {"journey", "run-show", "r1", "--evidence", "ev"},
       .exchanges = {run, evidence},
       .err = "error: evidence 0 takes its name from the server: writing {dir}/ev/0-shot.png: Is a directory (os "
              "error 21)\n",
       .status = 1,
       .prepare_dir = make_dir("ev/0-shot.png")},
      {.name = "journey run-show --evidence of a regular file",
       .args = {"journey", "run-show", "r1", "--evidence", "ev"},
       .files = {{"ev", "not a directory"}},
       .exchanges = {run},
       .err = "error: writing {dir}/ev: Not a directory (os error 20)\n",
       .status = 1},
  });
}

TEST(FilePathErrors, ReadsNameTheirFile) {
  // The tilde reaches the program unexpanded, since no shell is involved, and is then an ordinary
  // directory name below the working directory.
  std::vector<std::string> args = {"agent",     "enroll",     "logstash", "--root", "root",
                                   "--ca-cert", "~/ca.pem",   "--token",  "wke_x",  "--agent-url",
                                   "{server}",  "--hostname", "web"};
  // The files under `root` supply the group and the Logstash settings, leaving the certificate as
  // the one missing input. No exchange is scripted, as the failure comes before any enrollment
  // request.
  run_scenarios({
      {.name = "agent enroll --ca-cert with a tilde no shell expanded",
       .args = args,
       .files = {{"root/etc/group", "logstash:x:42:\n"}, {"root/etc/logstash/logstash.yml", "pipeline.workers: 2\n"}},
       .err = "error: {dir}/~/ca.pem: No such file or directory (os error 2)\n",
       .status = 1},
  });
}

}  // namespace
}  // namespace wick
