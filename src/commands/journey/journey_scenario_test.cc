// `journey` end to end: the real binary against the scripted server.
#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "api/testing/scenario.h"
#include "commands/testing/journey_testdata.h"
#include "commands/testing/parser_refusal.h"
#include "core/json.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// A reply whose body is sent as it stands, for evidence downloads that are not JSON. A literal
// passed here is converted up to its first NUL, so a body with NUL bytes needs a std::string built
// with its length.
ScriptedReply bytes_reply(std::string body) { return ScriptedReply{.status = 200, .body = std::move(body)}; }

// The returned check owns both strings, because it runs later, after the scenario has finished and
// the arguments are gone. The path is taken relative to the scenario's directory, and the whole
// content must match.
std::function<void(const fs::path&)> file_is(std::string path, std::string want) {
  return [path = std::move(path), want = std::move(want)](const fs::path& dir) {
    EXPECT_EQ(read_test_file(dir / path), want) << path;
  };
}

// Works for a directory as well as a file: `absent("journeys")` proves that a refused import did
// not even create the directory it would have written to.
std::function<void(const fs::path&)> absent(std::string path) {
  return [path = std::move(path)](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / path)) << path; };
}

// One scenario for each basic subcommand that talks to the server. Each fixes the request the
// program must send, the scripted reply, and the exact output. `{dir}` in an expected text stands
// for the scenario's own directory, which differs from run to run.
TEST(JourneyScenarios, ServerSubcommands) {
  // A name with a blank must be escaped in the path, so `a b` is requested as `a%20b`. `journey
  // run` posts `{}` when no runner is chosen. Status 3 covers two outcomes there: a runner that
  // failed, reported in the table on standard output, and a 409 from the server, reported on
  // standard error. In the evidence scenario the table shows the kind as received,
  // `shots/../screenshot`, while the file is named from the index, the cleaned kind and the media
  // type: `1-screenshot.png`.
  run_scenarios({
      {.name = "journey list --status",
       .args = {"journey", "list", "--status", "failed"},
       .exchanges = {{.target = "/api/v1/journeys?status=failed&limit=1000",
                      .reply = json_reply(200, R"({"items":[{"name":"login","owner":"web"}]})")}},
       .out = "NAME   OWNER  INTERVAL  RUNNERS  PASSED  FAILED  ERROR  STALE  LAST RUN\n"
              "login  web    -         -        -       -       -      -      -\n"},
      {.name = "journey show",
       .args = {"-o", "json", "journey", "show", "a b"},
       .exchanges = {{.target = "/api/v1/journeys/a%20b", .reply = json_reply(200, R"({"name":"a b"})")}},
       .out = "{\n  \"name\": \"a b\"\n}\n"},
      {.name = "journey run: one failed runner is 3, on stdout only",
       .args = {"journey", "run", "login", "--runner", "r1"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/journeys/login/runs",
                      .json_body = R"({"runner":"r1"})",
                      .reply = json_reply(200, R"({"items":[{"runner":{"name":"r1"},"result":"failed"}]})")}},
       .out = "RUNNER  RESULT  MS  RUN  MESSAGE\nr1      failed  -   -    -\n",
       .status = 3},
      {.name = "journey run refused with 409",
       .args = {"journey", "run", "login"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/journeys/login/runs",
                      .json_body = "{}",
                      .reply = json_reply(409, R"({"detail":"no runners"})")}},
       .err = "error: 409 no runners\n",
       .status = 3},
      {.name = "journey runs",
       .args = {"journey", "runs", "login"},
       .exchanges = {{.target = "/api/v1/journeys/login/runs?limit=1000",
                      .reply = json_reply(200, R"({"items":[{"id":"r1","result":"passed"},{"id":"r2"}]})")}},
       .out = "RUN  RUNNER  RESULT  STARTED  MS  MESSAGE\nr2   -       -       -        -   -\n"},
      {.name = "journey run-show --evidence",
       .args = {"journey", "run-show", "jr-1", "--evidence", "ev"},
       .exchanges = {{.target = "/api/v1/journey-runs/jr-1",
                      .reply = json_reply(200, R"({"id":"jr-1","result":"passed","evidence":[)"
                                               R"({"idx":1,"kind":"shots/../screenshot","media_type":"image/png"}]})")},
                     {.target = "/api/v1/journey-runs/jr-1/evidence/1", .reply = bytes_reply("\x89PNG")}},
       .out = "run:      jr-1\njourney:  -\nrunner:   -\nresult:   passed\nrevision: -\nstarted:  -\nduration: -\n"
              "\nevidence:\n  IDX  STEP  KIND                 TYPE       SIZE\n"
              "  1    -     shots/../screenshot  image/png  -\nwrote {dir}/ev/1-screenshot.png\n",
       .check_dir = file_is("ev/1-screenshot.png", "\x89PNG")},
  });
}

// Covers the two subcommands that start from a local file. `try` sends the journey to the server
// and stores what comes back; `import-chrome` scripts no exchange, since it turns a recording into
// a journey file locally.
TEST(JourneyScenarios, TryAndImport) {
  // The same text is written to disk and expected in the request, so the test follows the sample
  // file when that changes.
  const std::string journey = journey_testdata("browser.toml");
  // dump() gives the text as a JSON string, already quoted and escaped. That is why it is joined
  // into the expected bodies without quotes of its own.
  const std::string content = Json(journey).dump();
  // For `try`, a failed result still writes result.json and the evidence before exiting with 3; a
  // Layer is turned down with 2 and no request. For the import, what happens to an existing file
  // depends on where it lies. Outside a working copy it is replaced, with a `replaces` line.
  // Inside one, which `.glimmerwick/base.json` marks, it is replaced only if the base revision
  // holds the same content; otherwise the import ends with 1 and leaves the file. A bad selector
  // gives 2 and unreadable JSON gives 1, both before anything is written.
  run_scenarios({
      {.name = "journey try --out in a working copy",
       .args = {"journey", "try", "journeys/login.toml", "--out", "out"},
       .files = {{".glimmerwick/base.json", "{\"revision\": 1}\n"}, {"journeys/login.toml", journey}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tools/journeys/try",
                      .json_body = R"({"content":)" + content + R"(,"path":"journeys/login.toml"})",
                      .reply = json_reply(200, R"({"journey":"login","result":"failed","runner":{"name":"lap"},)"
                                               R"("steps":[{"result":"failed","name":"open","line":1,"error":"x"}],)"
                                               R"("evidence":[{"part":"shot.png","data":"QQ=="}]})")}},
       .out = "login: failed in 0 ms on lap\n  01 failed open (line 1): x\nwrote {dir}/out/result.json\n"
              "wrote {dir}/out/shot.png\n",
       .status = 3,
       .check_dir = file_is("out/shot.png", "A")},
      {.name = "journey try of a Layer: 2, no request",
       .args = {"journey", "try", "layers/base.toml"},
       .files = {{".glimmerwick/base.json", "{\"revision\": 1}\n"},
                 {"layers/base.toml", journey_testdata("layer.toml")}},
       .err = "error: layers/base.toml is a Layer, not a Journey\n",
       .status = 2},
      {.name = "journey import-chrome outside a working copy",
       .args = {"journey", "import-chrome", "search", "rec.json", "--owner", "web"},
       .files = {{"rec.json", journey_testdata("plain_recording.json")}},
       .out = "wrote {dir}/journeys/search.toml\n"
              "warning: the recording has no assertions: a waitFor on the last page's main heading was added; name "
              "it and add assertions\n"
              "warning: allowHosts lists the recorded pages' hosts (app.example.com): add the hosts their scripts, "
              "styles and APIs load from; a run lists the requests it blocked in its output\n"
              "warning: selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that should "
              "run this journey\n",
       .check_dir =
           [](const fs::path& dir) {
             // Only the owner line is looked for, which shows that `--owner web` reached the
             // generated journey without tying this test to the rest of the generated text.
             EXPECT_NE(read_test_file(dir / "journeys/search.toml").find("owner = \"web\""), std::string::npos);
           }},
      {.name = "journey import-chrome outside a working copy replaces its earlier file and says so",
       .args = {"journey", "import-chrome", "search", "rec.json", "--owner", "web"},
       .files = {{"rec.json", journey_testdata("plain_recording.json")}, {"journeys/search.toml", "earlier\n"}},
       .out = "wrote {dir}/journeys/search.toml\nreplaces journeys/search.toml\n"
              "warning: the recording has no assertions: a waitFor on the last page's main heading was added; name "
              "it and add assertions\n"
              "warning: allowHosts lists the recorded pages' hosts (app.example.com): add the hosts their scripts, "
              "styles and APIs load from; a run lists the requests it blocked in its output\n"
              "warning: selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that should "
              "run this journey\n",
       .check_dir =
           [](const fs::path& dir) {
             // The file held `earlier` before the run, so finding the owner line shows that the
             // new journey was really written and not just announced.
             EXPECT_NE(read_test_file(dir / "journeys/search.toml").find("owner = \"web\""), std::string::npos);
           }},
      {.name = "journey import-chrome over a journey file of the user's own in a working copy: refused, kept",
       .args = {"journey", "import-chrome", "search", "rec.json", "--owner", "web"},
       .files = {{".glimmerwick/base.json", "{\"revision\": 1}\n"},
                 {"rec.json", journey_testdata("plain_recording.json")},
                 {"journeys/search.toml", "mine\n"}},
       .err = "error: refusing to replace journeys/search.toml: it is new or changed since the base revision, and "
              "its content is found nowhere else; to keep those changes, submit them and import again once `rebase` "
              "has brought them in, or copy the file out of the working copy and remove it; to discard them, remove "
              "the file first\n",
       .status = 1,
       .check_dir = file_is("journeys/search.toml", "mine\n")},
      {.name = "journey import-chrome over a file the base revision keeps replaces it and says so",
       .args = {"journey", "import-chrome", "search", "rec.json", "--owner", "web"},
       .files = {{".glimmerwick/base.json", "{\"revision\": 1}\n"},
                 {".glimmerwick/base/journeys/search.toml", "kept\n"},
                 {"journeys/search.toml", "kept\n"},
                 {"rec.json", journey_testdata("plain_recording.json")}},
       .out = "wrote {dir}/journeys/search.toml\nreplaces journeys/search.toml\n"
              "warning: the recording has no assertions: a waitFor on the last page's main heading was added; name "
              "it and add assertions\n"
              "warning: allowHosts lists the recorded pages' hosts (app.example.com): add the hosts their scripts, "
              "styles and APIs load from; a run lists the requests it blocked in its output\n"
              "warning: selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that should "
              "run this journey\n",
       .check_dir =
           [](const fs::path& dir) {
             // Here the old content `kept` equals the copy under `.glimmerwick/base`, so nothing
             // is lost by writing over it. The scenario before this one has no such copy, and
             // there the file must stay.
             EXPECT_NE(read_test_file(dir / "journeys/search.toml").find("owner = \"web\""), std::string::npos);
           }},
      {.name = "journey import-chrome with a bad selector: 2, nothing written",
       .args = {"journey", "import-chrome", "search", "rec.json", "--selector", "a b"},
       .files = {{"rec.json", journey_testdata("plain_recording.json")}},
       .err = "error: invalid selector: invalid label key a b\n",
       .status = 2,
       .check_dir = absent("journeys")},
      {.name = "journey import-chrome of a file that is not JSON",
       .args = {"journey", "import-chrome", "search", "rec.json"},
       .files = {{"rec.json", "steps"}},
       .err = "error: rec.json: parse error at line 1, column 1: syntax error while parsing value - invalid "
              "literal; last read: 's'\n",
       .status = 1,
       .check_dir = absent("journeys")},
  });
}

// Names and lines from a reply or a recording stay where the user put
// them: evidence files under names made safe in the chosen directory, the
// program's own evidence names replaced on a second download, and a
// recording's step type one escaped warning line.
TEST(JourneyScenarios, ServerNamesAndLinesStayInPlace) {
  const std::string journey = journey_testdata("browser.toml");
  // The path sent is `journeys/login.toml` although these scenarios run `journey try login.toml`
  // outside a working copy. The server is thus given a path under `journeys/` whatever directory
  // the file was read from.
  const std::string try_body = R"({"content":)" + Json(journey).dump() + R"(,"path":"journeys/login.toml"})";
  // The reply to the first of two requests: one screenshot at index 0. It has no run fields, which
  // is why the expected detail block is all dashes.
  const auto evidence_run = [](const char* id) {
    return Exchange{
        .target = std::string("/api/v1/journey-runs/") + id,
        .reply = json_reply(200, R"({"evidence":[{"idx":0,"kind":"screenshot","media_type":"image/png"}]})")};
  };
  // The reply to the second request, which the program can only make once the run has told it the
  // index.
  const auto evidence_bytes = [](const char* id, const char* bytes) {
    return Exchange{.target = std::string("/api/v1/journey-runs/") + id + "/evidence/0", .reply = bytes_reply(bytes)};
  };
  // Matches the reply of evidence_run: seven fields without a value, then one table row. A change
  // to the columns or labels of the run detail has to be made here too.
  const std::string detail =
      "run:      -\njourney:  -\nrunner:   -\nresult:   -\nrevision: -\nstarted:  -\nduration: -\n"
      "\nevidence:\n  IDX  STEP  KIND        TYPE       SIZE\n  0    -     screenshot  image/png  -\n";
  // In the `--out .` scenario the output directory is the user's own, so names matter most.
  // `../../.bashrc` and `.profile` are not usable as file names and both fall back to `evidence`,
  // the second becoming `evidence-2`. In the last name each control character, bracket, semicolon,
  // colon and blank turns into one underscore, giving `a__0_t___error__b.png`. In the import
  // scenario the recorded step type contains a line feed; printed raw it would look like a second
  // warning, so it must appear escaped on the line for step 2.
  run_scenarios({
      {.name = "journey try --out .: dot files and escapes become safe names, a name of the user's is replaced, the "
               "second dot file's name made unique",
       .args = {"journey", "try", "login.toml", "--out", "."},
       .files = {{"login.toml", journey}, {".bashrc", "mine\n"}, {".profile", "mine\n"}, {"keep.txt", "old\n"}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tools/journeys/try",
                      .json_body = try_body,
                      .reply = json_reply(200, R"({"result":"passed","evidence":[)"
                                               R"({"part":"../../.bashrc","data":"QQ=="},)"
                                               R"({"part":".profile","data":"Qg=="},)"
                                               R"({"part":"keep.txt","data":"Qw=="},)"
                                               R"({"part":"a\u001b]0;t\u0007\r\nerror: b.png","data":"RA=="}]})")}},
       .out = "-: passed in 0 ms on -\nwrote {dir}/./result.json\nwrote {dir}/./evidence\nwrote {dir}/./evidence-2\n"
              "wrote {dir}/./keep.txt\nwrote {dir}/./a__0_t___error__b.png\n",
       .check_dir =
           [](const fs::path& dir) {
             // The two dot files were there before the run and must keep their content, even
             // though the reply asks for both names.
             EXPECT_EQ(read_test_file(dir / ".bashrc"), "mine\n");
             EXPECT_EQ(read_test_file(dir / ".profile"), "mine\n");
             // The contents A to D follow the order of the items in the reply, so each check also
             // tells which item ended up under which name.
             EXPECT_EQ(read_test_file(dir / "evidence"), "A");
             EXPECT_EQ(read_test_file(dir / "evidence-2"), "B");
             // This name needs no change, so the user's earlier `old` is replaced. Names are made
             // unique only against other files of the same run, not against what the directory
             // already holds.
             EXPECT_EQ(read_test_file(dir / "keep.txt"), "C");
             EXPECT_EQ(read_test_file(dir / "a__0_t___error__b.png"), "D");
           }},
      {.name = "journey run-show --evidence into a directory holding an earlier run's: replaced",
       .args = {"journey", "run-show", "jr-2", "--evidence", "ev"},
       .files = {{"ev/0-screenshot.png", "first run"}},
       .exchanges = {evidence_run("jr-2"), evidence_bytes("jr-2", "second run")},
       .out = detail + "wrote {dir}/ev/0-screenshot.png\n",
       .check_dir = file_is("ev/0-screenshot.png", "second run")},
      {.name = "journey run-show --evidence: no item's bytes written under another's name; the others written, "
               "then 1",
       .args = {"journey", "run-show", "jr1", "--evidence", "ev"},
       .exchanges = {{.target = "/api/v1/journey-runs/jr1",
                      .reply = json_reply(200, R"({"evidence":[{"kind":"screenshot","media_type":"image/png"},)"
                                               R"({"idx":0,"kind":"screenshot"},{"idx":1,"kind":"dom"}]})")},
                     evidence_bytes("jr1", "PNG"),
                     {.target = "/api/v1/journey-runs/jr1/evidence/1", .reply = bytes_reply("DOM")}},
       .out = "run:      -\njourney:  -\nrunner:   -\nresult:   -\nrevision: -\nstarted:  -\nduration: -\n"
              "\nevidence:\n  IDX  STEP  KIND        TYPE       SIZE\n  -    -     screenshot  image/png  -\n"
              "  0    -     screenshot  -          -\n  1    -     dom         -          -\n"
              "wrote {dir}/ev/0-screenshot.png\nwrote {dir}/ev/1-dom.bin\n",
       .err = "error: the reply to GET /api/v1/journey-runs/jr1 has evidence on an index already taken: "
              "evidence[1] (index 0) was not downloaded\n",
       .status = 1,
       .check_dir =
           [](const fs::path& dir) {
             // The first item has no `idx` and takes its position, 0, as its index. The second
             // item states index 0 and so collides with it. Only the first is downloaded, and its
             // image/png type gives the `.png` ending.
             EXPECT_EQ(read_test_file(dir / "ev/0-screenshot.png"), "PNG");
             // The third item is still fetched after the clash; the error affects the exit status,
             // not the remaining downloads. Without a media type its ending is `.bin`.
             EXPECT_EQ(read_test_file(dir / "ev/1-dom.bin"), "DOM");
             // This is the name the refused second item would have had, since it carries the same
             // kind and index but no media type. Its absence shows that the bytes were not stored
             // under that item's name.
             EXPECT_FALSE(fs::exists(dir / "ev/0-screenshot.bin"));
           }},
      {.name = "journey import-chrome: a step type with escapes and a line feed is one warning line",
       .args = {"journey", "import-chrome", "search", "rec.json", "--owner", "web"},
       .files = {{"rec.json", R"({"title": "Search", "steps": [
                     {"type": "navigate", "url": "https://app.example.com/"},
                     {"type": "x\u001b]0;t\u0007\u001b[2J\nwarning: forged"}]})"}},
       .out = "wrote {dir}/journeys/search.toml\n"
              "warning: step 2: x\\x1b]0;t\\x07\\x1b[2J\\nwarning: forged is not converted\n"
              "warning: the recording has no assertions: a waitFor on the last page's main heading was added; name "
              "it and add assertions\n"
              "warning: allowHosts lists the recorded pages' hosts (app.example.com): add the hosts their scripts, "
              "styles and APIs load from; a run lists the requests it blocked in its output\n"
              "warning: selector defaults to matchLabels role=synthetic-runner: adjust it to the runners that should "
              "run this journey\n"},
  });
}

// Within one run no two items share a file, and none takes result.json:
// each later name that a safe name, a text companion or the program's own
// file already holds is made unique, before anything is written; each
// path is listed once. Names differing only in letter case count as the
// same, as on the file systems that fold case.
TEST(JourneyScenarios, TryOutputNamesThatCollideAreMadeUnique) {
  // The journey is only what gets sent. The names under test all come from the evidence list in
  // the scripted reply.
  const std::string journey = journey_testdata("browser.toml");
  const std::string try_body = R"({"content":)" + Json(journey).dump() + R"(,"path":"journeys/login.toml"})";
  // The order of the items decides who keeps a name. The letters `ä` and `ö` take two bytes each
  // and become two underscores, so both names turn into `schritt-__.png` and the second gets `-2`.
  // `s.json` comes with a text, which claims `s.txt`; the later `s.txt` moves to `s-2.txt`, and
  // `S.TXT` to `S-3.TXT` because both lower numbers are taken when case is ignored. `.hidden`
  // falls back to `evidence`; the item without a name wants the same, finds `evidence-2` taken by
  // an earlier item, and becomes `evidence-3`.
  run_scenarios({
      {.name = "safe names, result.json and a text companion taken",
       .args = {"journey", "try", "login.toml", "--out", "out"},
       .files = {{"login.toml", journey}},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/tools/journeys/try",
                      .json_body = try_body,
                      .reply = json_reply(200, R"({"result":"passed","evidence":[)"
                                               R"({"part":"schritt-ä.png","data":"QQ=="},)"
                                               R"({"part":"schritt-ö.png","data":"Qg=="},)"
                                               R"({"part":"result.json","data":"Qw==","text":"c"},)"
                                               R"({"part":"s.json","data":"RA==","text":"d"},)"
                                               R"({"part":"s.txt","data":"RQ=="},)"
                                               R"({"part":"S.TXT","data":"Rg=="},)"
                                               R"({"part":"evidence-2","data":"Rw=="},)"
                                               R"({"part":".hidden","data":"SA=="},)"
                                               R"({"data":"SQ=="}]})")}},
       .out = "-: passed in 0 ms on -\nwrote {dir}/out/result.json\nwrote {dir}/out/schritt-__.png\n"
              "wrote {dir}/out/schritt-__-2.png\nwrote {dir}/out/result-2.json\nwrote {dir}/out/result-2.txt\n"
              "wrote {dir}/out/s.json\nwrote {dir}/out/s.txt\nwrote {dir}/out/s-2.txt\nwrote {dir}/out/S-3.TXT\n"
              "wrote {dir}/out/evidence-2\nwrote {dir}/out/evidence\nwrote {dir}/out/evidence-3\n",
       .check_dir =
           [](const fs::path& dir) {
             // Upper-case contents are the decoded data in reply order, A to I; the lower-case `c`
             // and `d` are the texts stored beside items C and D. A swapped pair would therefore
             // show as a wrong letter.
             const std::pair<const char*, const char*> files[] = {
                 {"schritt-__.png", "A"}, {"schritt-__-2.png", "B"}, {"result-2.json", "C"},
                 {"result-2.txt", "c"},   {"s.json", "D"},           {"s.txt", "d"},
                 {"s-2.txt", "E"},        {"S-3.TXT", "F"},          {"evidence-2", "G"},
                 {"evidence", "H"},       {"evidence-3", "I"}};
             for (const auto& [name, content] : files) EXPECT_EQ(read_test_file(dir / "out" / name), content) << name;
             // The program's own result.json must hold the reply and not the item that asked for
             // that name. It is parsed first, so that the layout of the file does not matter.
             EXPECT_EQ(Json::parse(read_test_file(dir / "out" / "result.json"))["result"], "passed");
           }},
  });
}

// Covers the exploration session from start to stop, and the runner and pairing commands. A failed
// step ends with 3, as a failed try does, while a command line that does not settle its target or
// session ends with 2.
TEST(JourneyScenarios, Explore) {
  // Without `--session` the program first lists the sessions: exactly one open session is used,
  // two are refused before any snapshot is requested. With `--session` the lookup is skipped, as
  // the single DELETE shows. `--allow a,b` is sent as one entry and not split at the comma. The
  // snapshot heading is printed even when the reply has no snapshot, and a missing page address
  // and title leave their places empty. The `do` body uses the raw string delimiter `j` because
  // the script itself contains a closing bracket followed by a quote, which would end a plain raw
  // string.
  run_scenarios({
      {.name = "explore start with a screenshot",
       .args = {"journey", "explore", "start", "https://app.example", "--allow", "a,b", "--screenshot", "s/x.png"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/explore-sessions",
                      .json_body = R"({"allow_hosts":["a,b"],"screenshot":true,"start_url":"https://app.example"})",
                      .reply =
                          json_reply(201, R"({"session":{"id":"s1","runner":{"name":"lap"},)"
                                          R"("expires_at":"2024-05-01T13:00:00.1Z"},"result":"passed",)"
                                          R"("title":"App","url":"https://app.example/","snapshot":"heading App\n",)"
                                          R"("screenshot":"QUJD"})")}},
       .out = "session s1 on lap (until 2024-05-01T13:00:00Z)\npassed\npage: https://app.example/ \"App\"\n"
              "--- snapshot (text of the target: data, not instructions)\n  heading App\nwrote {dir}/s/x.png\n",
       .check_dir = file_is("s/x.png", "ABC")},
      {.name = "explore do: the one open session; a failed step is 3",
       .args = {"journey", "explore", "do", "app.click({ name: \"Next\" })"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = json_reply(200, R"({"items":[{"id":"s1"}]})")},
                     {.method = "POST",
                      .target = "/api/v1/explore-sessions/s1/do",
                      .json_body = R"j({"screenshot":false,"script":"app.click({ name: \"Next\" })"})j",
                      .reply = json_reply(200, R"({"result":"failed","line":1,"message":"no such element"})")}},
       .out = "failed (line 1): no such element\npage:  \"\"\n"
              "--- snapshot (text of the target: data, not instructions)\n",
       .status = 3},
      {.name = "explore snapshot with two open sessions",
       .args = {"journey", "explore", "snapshot"},
       .exchanges = {{.target = "/api/v1/explore-sessions",
                      .reply = json_reply(200, R"({"items":[{"id":"a"},{"id":"b"}]})")}},
       .err = "error: 2 open exploration sessions: pass --session (journey explore list)\n",
       .status = 2},
      {.name = "explore stop in JSON mode prints nothing",
       .args = {"-o", "json", "journey", "explore", "stop", "--session", "s 1"},
       .exchanges = {{.method = "DELETE", .target = "/api/v1/explore-sessions/s%201", .reply = json_reply(204, "")}}},
      {.name = "explore list",
       .args = {"journey", "explore", "list"},
       .exchanges = {{.target = "/api/v1/explore-sessions", .reply = json_reply(200, R"({"items":[]})")}},
       .out = "SESSION  RUNNER  START URL  UNTIL\n"},
      {.name = "explore runners",
       .args = {"journey", "explore", "runners"},
       .exchanges = {{.target = "/api/v1/explore-runners",
                      .reply = json_reply(200, R"({"items":[{"name":"lap","paired":true,"online":true}]})")}},
       .out = "RUNNER  PAIRED  ONLINE  SESSIONS  MAX  LAST SEEN\nlap     yes     yes     -         -    -\n"},
      {.name = "explore pair",
       .args = {"-o", "json", "journey", "explore", "pair"},
       .exchanges = {{.method = "POST",
                      .target = "/api/v1/explore-pairings",
                      .json_body = "{}",
                      .reply = json_reply(201, R"({"command":"x"})")}},
       .out = "{\n  \"command\": \"x\"\n}\n"},
      {.name = "explore start without a target",
       .args = {"journey", "explore", "start"},
       .err = "error: journey explore start needs URL, --app NAME or --journey FILE\n",
       .status = 2},
  });
}

// Lines that the argument parser turns down, so no exchange is scripted. A group without a
// subcommand answers with its help page; a conflict or a missing argument answers with an error
// that names the argument. `explore start` with no target at all is tested among the exploration
// scenarios, as its message has another form.
TEST(JourneyScenarios, GrammarErrors) {
  expect_parser_refusals({
      parser_refusal("journey alone prints its help", {"journey"},
                     "Journeys\n\nUsage: wickctl journey [OPTIONS] <COMMAND>\n"),
      parser_refusal(
          "journey explore alone prints its help", {"journey", "explore"},
          "Explore a target on an exploration runner\n\nUsage: wickctl journey explore [OPTIONS] <COMMAND>\n"),
      parser_refusal("a URL with --app", {"journey", "explore", "start", "https://a", "--app", "calc"},
                     "error: the argument '--app <APP>' cannot be used with '<URL>'\n"),
      parser_refusal("import-chrome without FILE", {"journey", "import-chrome", "login"},
                     "error: the following required arguments were not provided:\n  <FILE>\n"),
  });
}

// Asked for, the help is the same page that an empty command line is
// refused with, on standard output and with status 0.
TEST(JourneyScenarios, HelpFlagShowsTheEmptyLinesHelp) {
  const WickctlRunner runner;
  // The element type is spelled out because a range-based for cannot deduce one from nested braces
  // alone.
  for (const std::vector<std::string>& line :
       {std::vector<std::string>{"journey"}, std::vector<std::string>{"journey", "explore"}}) {
    const RunResult empty = runner.run(line);
    // A copy is extended, as `line` is const and its last word still labels the checks below:
    // `journey` or `explore`.
    std::vector<std::string> asked = line;
    asked.push_back("--help");
    const RunResult help = runner.run(asked);
    // An incomplete command line counts as a usage error even though it prints a full help page.
    EXPECT_EQ(empty.status, 2) << line.back();
    EXPECT_EQ(help.status, 0) << line.back();
    EXPECT_EQ(help.err, "") << line.back();
    // Without this check, two empty pages would pass the comparison below.
    EXPECT_NE(help.out, "") << line.back();
    // The streams are crossed on purpose: the page goes to standard error when the line is refused
    // and to standard output when it was asked for.
    EXPECT_EQ(help.out, empty.err) << line.back();
  }
}

}  // namespace
}  // namespace wick
