// The working-copy commands end to end: the real binary against the scripted
// HTTPS server on 127.0.0.1.
#include <gtest/gtest.h>

#include <variant>

#include "api/testing/run_wickctl.h"
#include "api/testing/test_pki.h"
#include "api/testing/test_server.h"
#include "checks/spec_file.h"
#include "commands/testing/revision_archive_reply.h"
#include "core/json.h"
#include "workcopy/testing/archive_builder.h"

namespace wick {
namespace {


// Source text as a person might write it. It can differ in layout from the canonical form of the
// same layer, and the tests use that to make edits that change nothing but layout.
std::string layer_text(const std::string& name, int precedence) {
  return "apiVersion = \"v1\"\nkind = \"Layer\"\n[metadata]\nname = \"" + name +
         "\"\nowner = \"team\"\n[spec]\nprecedence = " + std::to_string(precedence) +
         "\nagentKind = \"telegraf\"\nselector = {}\n";
}

// A layer in canonical form, as the server keeps it.
std::string canonical_layer(const std::string& path, const std::string& name, int precedence) {
  auto checked = canonical_spec_text(path, layer_text(name, precedence));
  // A refused text becomes the word "<refused>", so the fixture's members still get a string and a
  // later comparison shows what went wrong.
  const std::string* text = std::get_if<std::string>(&checked);
  return text ? *text : "<refused>";
}

// GoogleTest builds a new fixture for each test, so the scripted replies, the recorded requests
// and the files on disk start afresh each time.
class SpecCommandsTest : public ::testing::Test {
 protected:
  TestServer server;
  WickctlRunner wickctl;
  // Initialised from wickctl, so it has to stay declared after it.
  std::filesystem::path wc = wickctl.dir() / "wc";

  SpecCommandsTest() {
    // The binary learns the server's address, its token and the test CA from the environment, so
    // these must be set before the first run.
    wickctl.set_env("WICKCTL_SERVER", server.url());
    wickctl.set_env("WICKCTL_TOKEN", "wkt_test");
    wickctl.set_env("WICKCTL_CA_CERT", test_pki().ca.cert().string());
    std::filesystem::create_directories(wc);
    // Relative arguments such as "layers/web.toml" or "../other" are resolved from here until a
    // test moves elsewhere.
    wickctl.set_working_directory(wc);
  }

  // The precedence is what the tests vary: writing web again with 4, 5 or 9 is a real change,
  // while the same number in another layout is not.
  const std::string web = canonical_layer("layers/web.toml", "web", 1);
  const std::string db = canonical_layer("layers/db.toml", "db", 2);

  // Pulls revision `revision` with these files into `wc`.
  void pull(int revision, const std::map<std::string, std::string>& files) {
    // The reply must be scripted before the run. With an explicit revision and no recorded change
    // set, this archive is the one request the pull sends, which tests that count requests rely
    // on.
    server.on("GET", revision_archive_target(revision), revision_archive_reply(files));
    const RunResult r = wickctl.run({"spec", "pull", "--revision", std::to_string(revision)});
    // A fatal assertion needs a function returning void, and its failure leaves only this helper,
    // not the calling test.
    ASSERT_EQ(r.status, 0) << r.err;
  }

  std::string read(const std::string& relative) const { return WickctlRunner::read_file(wc / relative); }
  void write(const std::string& relative, const std::string& text) const {
    // Parent directories are made first, so a test can add a file in a directory that the pulled
    // revision did not have.
    std::filesystem::create_directories((wc / relative).parent_path());
    WickctlRunner::write_file(wc / relative, text);
  }
  // Gives "GET /path?query" for the recorded requests in the order they came, so tests can compare
  // whole sequences.
  std::vector<std::string> targets() const {
    std::vector<std::string> out;
    for (const auto& r : server.requests()) out.push_back(r.method + " " + r.target);
    return out;
  }
};

// Without --revision the pull first asks for the latest number and then for that revision's
// archive, hence the two scripted replies.
TEST_F(SpecCommandsTest, PullIntoANewDirectoryThenStatus) {
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision": 7})"));
  server.on("GET", revision_archive_target(7), revision_archive_reply({{"layers/web.toml", web}, {"layers/db.toml", db}}));
  const RunResult r = wickctl.run({"spec", "pull", "new/dir"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The directory is reported joined to the working directory, and neither new nor new/dir exists
  // before the pull.
  EXPECT_EQ(r.out, "r7: 2 files in " + (wc / "new/dir").string() + "\n");
  EXPECT_EQ(WickctlRunner::read_file(wc / "new/dir/layers/web.toml"), web);
  // Without a change set the member is left out of base.json altogether, although the status JSON
  // below shows it as null.
  EXPECT_EQ(WickctlRunner::read_file(wc / "new/dir/.glimmerwick/base.json"), "{\n  \"revision\": 7\n}\n");

  // Running from a subdirectory checks that the working copy is found from below its root.
  wickctl.set_working_directory(wc / "new/dir/layers");
  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "base r7\nno changes\n");
  const RunResult json = wickctl.run({"-o", "json", "status"});
  // The root is the directory holding the working copy, not the layers directory the command was
  // run in.
  EXPECT_EQ(json.out, "{\n  \"base_revision\": 7,\n  \"change_set\": null,\n  \"files\": [],\n  \"root\": \"" +
                          (wc / "new/dir").string() + "\"\n}\n");
}

TEST_F(SpecCommandsTest, PullJsonAndOverAnotherRevision) {
  // The second file lies two directories deep, so that the next pull has nested directories to
  // clear as well as a file.
  pull(1, {{"layers/web.toml", web}, {"routes/old/r.toml", db}});
  server.on("GET", revision_archive_target(2), revision_archive_reply({{"layers/web.toml", web}}));
  const RunResult r = wickctl.run({"-o", "json", "spec", "pull", "--revision", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // With no directory argument the pull goes to ".", and joining that to the working directory
  // leaves the "/." at the end of the path.
  EXPECT_EQ(r.out, "{\n  \"dir\": \"" + (wc / ".").string() + "\",\n  \"files\": 1,\n  \"revision\": 2\n}\n");
  // Both routes/old and routes have to go once their only file is gone, not just the file.
  EXPECT_FALSE(std::filesystem::exists(wc / "routes"));
  // --revision never asks for the latest one.
  for (const std::string& t : targets()) EXPECT_EQ(t.find("latest"), std::string::npos) << t;
}

TEST_F(SpecCommandsTest, PullGuards) {
  pull(1, {{"layers/web.toml", web}});
  // The edit does not parse as TOML, so the check for changes has to count a broken file too.
  write("layers/web.toml", web + "# edited\n[[[");
  std::filesystem::create_directories(wc / "layers/sub");
  std::filesystem::create_directories(wickctl.dir() / "other");
  // The content does not matter: a .toml file in the target is enough for the refusal.
  WickctlRunner::write_file(wickctl.dir() / "other/a.toml", "x");
  std::filesystem::create_directories(wickctl.dir() / "readme");
  WickctlRunner::write_file(wickctl.dir() / "readme/README.md", "hello");
  // Revision 3 is available, so the refusals below come from the guards and not from a missing
  // reply. The last pull of this test uses it too.
  server.on("GET", revision_archive_target(3), revision_archive_reply({{"layers/web.toml", web}}));
  // Taken after the first pull, so the comparison after the loop covers the refused runs alone.
  const std::size_t before = server.requests().size();

  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The edit stays in place through the cases, so the second one also shows that a target inside
  // the working copy is reported as such and not as a changed working copy.
  const std::vector<Case> cases = {
      {"dirty working copy", {"spec", "pull", "--revision", "3"}, 1,
       "error: the working copy has 1 changed file(s); submit them, or use `wickctl rebase`\n"},
      {"inside a working copy", {"spec", "pull", "layers/sub", "--revision", "3"}, 1,
       "error: " + (wc / "layers/sub").string() + " is inside the working copy " + wc.string() + "\n"},
      {"spec files already there", {"spec", "pull", "../other", "--revision", "3"}, 1,
       "error: " + (wc / "../other").string() + " already contains spec files\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  EXPECT_EQ(server.requests().size(), before);
  // A refused pull must not leave a marker directory behind, or layers/sub would look like a
  // working copy of its own.
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/sub/.glimmerwick"));

  // Other files are fine, and a sibling reached with ".." is not inside.
  const RunResult readme = wickctl.run({"spec", "pull", "../readme", "--revision", "3"});
  EXPECT_EQ(readme.status, 0) << readme.err;
  EXPECT_EQ(readme.out, "r3: 1 files in " + (wc / "../readme").string() + "\n");
  // The pull leaves files that are not spec files as they were.
  EXPECT_EQ(WickctlRunner::read_file(wickctl.dir() / "readme/README.md"), "hello");
}

// A recorded change set survives a pull only if the revision stays the same and the server does
// not call it finished or unknown. A reply without a state counts as still open.
TEST_F(SpecCommandsTest, PullKeepsAnOpenChangeSetAtTheSameRevisionOnly) {
  struct Case {
    std::string name;
    int revision;
    std::optional<ScriptedReply> change_set;  // nullopt: no request expected
    bool kept;
  };
  const std::vector<Case> cases = {
      {"open at the same revision", 4, json_reply(200, R"({"state":"open"})"), true},
      {"no state at the same revision", 4, json_reply(200, R"({})"), true},
      {"merged", 4, json_reply(200, R"({"state":"merged"})"), false},
      {"closed", 4, json_reply(200, R"({"state":"closed"})"), false},
      {"gone from the server", 4, json_reply(404, R"({"title":"not found"})"), false},
      {"another revision", 5, std::nullopt, false},
  };
  // The space in the id is deliberate: it must appear as %20 in the request, and again as a plain
  // space in the file.
  const std::string recorded =
      "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"cs 1\",\n    \"number\": 9,\n    \"state\": \"open\"\n  }\n}\n";
  for (const auto& c : cases) {
    // Each case starts from a working copy at revision 4. The record is written after this pull,
    // which would otherwise replace or drop it.
    pull(4, {{"layers/web.toml", web}});
    write(".glimmerwick/base.json", recorded);
    if (c.change_set) server.on("GET", "/api/v1/change-sets/cs%201", *c.change_set);
    server.on("GET", revision_archive_target(c.revision), revision_archive_reply({{"layers/web.toml", web}}));
    // The preparing pull may itself ask about a change set kept by the case before, so counting
    // starts only here.
    const std::size_t before = server.requests().size();
    const RunResult r = wickctl.run({"spec", "pull", "--revision", std::to_string(c.revision)});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    // A kept record must match byte for byte. A dropped one leaves just the new revision number.
    const std::string want_base = c.kept ? recorded : "{\n  \"revision\": " + std::to_string(c.revision) + "\n}\n";
    EXPECT_EQ(read(".glimmerwick/base.json"), want_base) << c.name;
    const auto all = targets();
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const bool asked = std::find(sent.begin(), sent.end(), "GET /api/v1/change-sets/cs%201") != sent.end();
    // Moving to another revision drops the change set without asking the server about it, so a
    // request there fails the case.
    EXPECT_EQ(asked, c.change_set.has_value()) << c.name;
  }
}

TEST_F(SpecCommandsTest, BadServerInputWritesNothing) {
  struct Case {
    std::string name;
    std::optional<ScriptedReply> latest;
    ScriptedReply archive;
    std::string err;
  };
  std::string bad = testing::TarBuilder().file("a.toml", "A").finish();
  // Byte 3 lies in the member's name, so a.toml becomes a.txml while the stored checksum still
  // belongs to the old header.
  bad[3] = 'x';
  // In the last case a good file accompanies the bad path, so finding it absent afterwards shows
  // that the paths are checked before anything is written.
  const std::vector<Case> cases = {
      {"latest without an integer", json_reply(200, R"({"revision":"7"})"), revision_archive_reply({}),
       "error: no revision in {\"revision\":\"7\"}\n"},
      {"corrupt archive", json_reply(200, R"({"revision":7})"), ScriptedReply{200, {}, testing::gzip(bad)},
       "error: reading /api/v1/spec/revisions/7/archive: tar: header checksum mismatch\n"},
      {"invalid member path", json_reply(200, R"({"revision":7})"),
       revision_archive_reply({{"layers/ok.toml", web}, {"../escape.toml", web}}),
       "error: reading /api/v1/spec/revisions/7/archive: archive contains an invalid path ../escape.toml\n"},
  };
  for (const auto& c : cases) {
    if (c.latest) server.on("GET", "/api/v1/spec/revisions/latest", *c.latest);
    // Scripted for the first case too, where the run must stop at the latest number before needing
    // the archive.
    server.on("GET", revision_archive_target(7), c.archive);
    const RunResult r = wickctl.run({"spec", "pull", "fresh"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // The target directory itself must not appear, not even empty.
    EXPECT_FALSE(std::filesystem::exists(wc / "fresh")) << c.name;
  }
}

// A file the revision holds as a sparse member is not written: each one is
// named on standard error, so that a file the pull removes does not go
// without a word.
TEST_F(SpecCommandsTest, PullWarnsOfSkippedSparseMembers) {
  // Revision 1 holds layers/db.toml as an ordinary file, so the pull of revision 2 has something
  // to remove.
  pull(1, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  // The archive holds both ways of marking a sparse member: the type flag 'S', and pax records
  // that apply to the file after them. In the second way the real name is in the record, not in
  // the GNUSparseFile.0 path.
  const std::string tar = testing::TarBuilder()
                              .file("layers/web.toml", web)
                              .add({"layers/db.toml", "data", 'S', "", true})
                              .pax("GNU.sparse.major", "1")
                              .pax("GNU.sparse.name", "layers/s\r.toml")
                              .file("layers/GNUSparseFile.0/s.toml", "1\n0\n512\n")
                              .finish();
  server.on("GET", revision_archive_target(2), ScriptedReply{200, {}, testing::gzip(tar)});
  const RunResult r = wickctl.run({"spec", "pull", "--revision", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the ordinary member is counted, so three members in the archive give one file.
  EXPECT_EQ(r.out, "r2: 1 files in " + (wc / ".").string() + "\n");
  // The warnings follow the archive's order, and the carriage return in the second name is printed
  // as a backslash and an r.
  EXPECT_EQ(r.err,
            "warning: r2: skipped the sparse archive member layers/db.toml\n"
            "warning: r2: skipped the sparse archive member layers/s\\r.toml\n");
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/db.toml"));
}

TEST_F(SpecCommandsTest, StatusAndDiffOfTheOverlay) {
  pull(3, {{"layers/web.toml", web}, {"layers/db.toml", db}, {"routes/r.toml", db}});
  write("layers/db.toml", layer_text("db", 2));  // layout only
  // A file that does not parse still counts as added. Its directory shares the prefix "layers"
  // with another, which matters for the filter below.
  write("layers2/new.toml", "this is [[[ not toml");
  std::filesystem::remove(wc / "routes/r.toml");
  write("layers/web.toml", canonical_layer("layers/web.toml", "web", 5));
  // Neither a file without the .toml ending nor one whose name starts with a dot may show up in
  // the results.
  write("notes.txt", "not spec");
  write(".hidden.toml", "skipped");

  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  // The paths are in byte order: "layers/" comes before "layers2/" because '/' sorts before '2'.
  // The rewritten db.toml is missing because only its layout changed.
  EXPECT_EQ(status.out, "base r3\nM layers/web.toml\nA layers2/new.toml  (1 syntax error(s))\nD routes/r.toml\n");

  const RunResult json = wickctl.run({"-o", "json", "status"});
  const Json parsed = Json::parse(json.out);
  EXPECT_EQ(parsed["files"], Json::parse(R"([{"change":"modified","path":"layers/web.toml"},
      {"change":"added","path":"layers2/new.toml"},{"change":"deleted","path":"routes/r.toml"}])"));

  // The argument selects by whole path components, so "layers" takes in layers/web.toml but not
  // layers2/new.toml.
  const RunResult layers = wickctl.run({"diff", "layers"});
  EXPECT_EQ(layers.status, 0) << layers.err;
  EXPECT_NE(layers.out.find("--- a/layers/web.toml"), std::string::npos) << layers.out;
  EXPECT_NE(layers.out.find("+precedence = 5"), std::string::npos) << layers.out;
  EXPECT_EQ(layers.out.find("layers2"), std::string::npos) << layers.out;
  EXPECT_EQ(layers.out.find("layers/db.toml"), std::string::npos) << layers.out;

  // The trailing slash must select the same files as "layers" did, and JSON mode gives the file
  // rows even with --stat.
  const RunResult stat_json = wickctl.run({"-o", "json", "diff", "--stat", "layers/"});
  const Json rows = Json::parse(stat_json.out);
  EXPECT_EQ(rows["from"], 3);
  ASSERT_EQ(rows["files"].size(), 1u) << stat_json.out;
  EXPECT_EQ(rows["files"][0]["path"], "layers/web.toml");

  // Modified, added and deleted files count alike, which makes three.
  const RunResult stat = wickctl.run({"diff", "--stat"});
  EXPECT_NE(stat.out.find("3 file(s) changed"), std::string::npos) << stat.out;

  const RunResult outside = wickctl.run({"diff", "../elsewhere"});
  EXPECT_EQ(outside.status, 1);
  EXPECT_EQ(outside.err, "error: ../elsewhere is outside the working copy " + wc.string() + "\n");
  // The one request is the archive fetched by the pull at the start.
  EXPECT_TRUE(server.requests().size() == 1) << "status and diff send nothing";
}

// A spec file may hold any bytes. The table shows them as they are; JSON
// text must stay UTF-8, so there each invalid sequence becomes U+FFFD.
TEST_F(SpecCommandsTest, DiffOfBytesThatAreNotUtf8) {
  pull(3, {{"layers/web.toml", web}});
  const std::string r = "\ufffd";
  struct Case {
    const char* name;
    std::string line;       // the added file's one line
    std::string json_line;  // that line as the JSON text's `unified` holds it
  };
  // The number of replacements depends on how far a sequence could still be valid. F0 9F 98 is a
  // proper beginning and becomes one U+FFFD. C0 can start nothing and AF stands alone, giving two.
  // A0 may not follow ED, so that surrogate gives three.
  const std::vector<Case> cases = {
      {"invalid byte", "a\xff" "b", "a" + r + "b"},
      {"sequence cut by the line end", "a\xe2\x82", "a" + r},
      {"four-byte sequence cut short", "\xf0\x9f\x98" "z", r + "z"},
      {"overlong form", "\xc0\xaf", r + r},
      {"surrogate", "\xed\xa0\x80", r + r + r},
      {"valid multibyte text kept", "\u00e9\u20ac\U0001F600", "\u00e9\u20ac\U0001F600"},
  };
  // The base lacks the file, so the old range is "-0,0", and the one added line is written "+1"
  // without a count.
  const std::string head = "--- a/layers/x.toml\n+++ b/layers/x.toml\n@@ -0,0 +1 @@\n+";
  for (const auto& c : cases) {
    write("layers/x.toml", c.line + "\n");
    const RunResult json = wickctl.run({"-o", "json", "diff", "layers/x.toml"});
    ASSERT_EQ(json.status, 0) << c.name << ": " << json.err;
    // Checked before parsing, so that broken output fails with the text shown and not with a parse
    // exception.
    ASSERT_TRUE(Json::accept(json.out)) << c.name << ": not JSON: " << json.out;
    const Json rows = Json::parse(json.out);
    ASSERT_EQ(rows["files"].size(), 1u) << c.name;
    EXPECT_EQ(rows["files"][0]["unified"], head + c.json_line + "\n") << c.name;

    const RunResult table = wickctl.run({"diff", "layers/x.toml"});
    EXPECT_EQ(table.status, 0) << c.name << ": " << table.err;
    // The raw line is expected here, invalid bytes included, unlike the JSON above.
    EXPECT_EQ(table.out, head + c.line + "\n") << c.name;
  }
}

TEST_F(SpecCommandsTest, LogQueriesAndRawRules) {
  pull(3, {{"layers/web.toml", web}});
  const std::string history = R"({"items":[]})";
  // The log is run inside layers with "web.toml", so the query must hold the path from the working
  // copy's root, with its slash encoded.
  server.on("GET", "/api/v1/spec/history?path=layers%2Fweb.toml&limit=5", json_reply(200, history));
  // Without a path the log asks for revisions and not for history, and the limit falls back to 20.
  server.on("GET", "/api/v1/spec/revisions?limit=20", json_reply(200, history));
  server.on("GET", "/api/v1/spec/rules", ScriptedReply{200, {{"content-type", "text/yaml"}}, "groups: []"});
  wickctl.set_working_directory(wc / "layers");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // An empty `out` means that the output is not compared. The rules must come out as received in
  // both output modes, with no line end added.
  const std::vector<Case> cases = {
      {{"log", "web.toml", "--limit", "5"}, ""},
      {{"log"}, ""},
      {{"spec", "rules"}, "groups: []"},
      {{"-o", "json", "spec", "rules"}, "groups: []"},
  };
  for (const auto& c : cases) {
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, 0) << c.args[0] << ": " << r.err;
    if (!c.out.empty()) {
      EXPECT_EQ(r.out, c.out) << c.args[0];
    }
  }
  const auto sent = targets();
  // The last four requests match the four cases in order, one each. The pull's own request comes
  // before them and is cut off.
  EXPECT_EQ(std::vector<std::string>(sent.end() - 4, sent.end()),
            (std::vector<std::string>{"GET /api/v1/spec/history?path=layers%2Fweb.toml&limit=5",
                                      "GET /api/v1/spec/revisions?limit=20", "GET /api/v1/spec/rules",
                                      "GET /api/v1/spec/rules"}));
}

TEST_F(SpecCommandsTest, Restore) {
  pull(3, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  // Kept for comparison, since a restore must leave the recorded base revision alone.
  const std::string base_json = read(".glimmerwick/base.json");
  const std::string old_web = canonical_layer("layers/web.toml", "web", 9);
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml",
            ScriptedReply{200, {{"content-type", "application/toml"}}, old_web});
  // A 404 for a file can mean that the file or the whole revision is missing. The reply for
  // revision 2 itself settles it: the revision exists, so the local file is removed.
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fdb.toml", json_reply(404, "{}"));
  server.on("GET", "/api/v1/spec/revisions/2", json_reply(200, R"({"revision":2})"));

  const RunResult r = wickctl.run({"restore", "--revision", "2", "layers/web.toml", "layers/db.toml"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "restored layers/web.toml from r2\nremoved (absent at) layers/db.toml from r2\n");
  EXPECT_EQ(read("layers/web.toml"), old_web);
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/db.toml"));
  EXPECT_EQ(read(".glimmerwick/base.json"), base_json);
  // A named copy, because the iterator found below has to stay valid while the header is read.
  const auto requests = server.requests();
  const auto file_request = std::find_if(requests.begin(), requests.end(), [](const RecordedRequest& q) {
    return q.target == "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml";
  });
  ASSERT_NE(file_request, requests.end());
  // The file is requested as TOML text.
  EXPECT_EQ(file_request->header("accept"), "application/toml");

  // The file already holds this text from the first run, and it is still reported as restored.
  const RunResult json = wickctl.run({"-o", "json", "restore", "--revision", "2", "layers/web.toml"});
  EXPECT_EQ(Json::parse(json.out),
            Json::parse(R"({"items":[{"deleted":false,"path":"layers/web.toml","revision":2}]})"));
}

TEST_F(SpecCommandsTest, RestoreFailures) {
  pull(3, {{"layers/web.toml", web}});
  // Here the revision is missing as well as the file, so the 404 must end in an error and not in
  // the removal of the local file.
  server.on("GET", "/api/v1/spec/revisions/8/files?path=layers%2Fweb.toml", json_reply(404, "{}"));
  server.on("GET", "/api/v1/spec/revisions/8", json_reply(404, "{}"));
  // The replies are served in turn. A good second answer must not turn the first failure into a
  // restore, so the error still names 418.
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml",
            {ScriptedReply{418, {}, "teapot"}, ScriptedReply{200, {}, "fine now"}});
  // Only the second reply carries "try later", so expecting that text shows that the file is asked
  // for again after a bare failure. The refusal also ends with status 3, not 1.
  server.on("GET", "/api/v1/spec/revisions/4/files?path=layers%2Fweb.toml",
            {ScriptedReply{409, {}, ""}, json_reply(409, R"({"title":"locked","detail":"try later"})")});
  server.on("GET", "/api/v1/spec/revisions/5/files?path=layers%2Fweb.toml",
            ScriptedReply{200, {}, std::string("bad \xff utf8")});
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // In the "not a spec path" case the wrong path comes second, after a valid one, so the whole
  // list has to be checked before the first request goes out.
  const std::vector<Case> cases = {
      {"unknown revision", {"restore", "--revision", "8", "layers/web.toml"}, 1,
       "error: revision 8 does not exist\n"},
      {"other status, then fine", {"restore", "--revision", "2", "layers/web.toml"}, 1, "error: HTTP 418\n"},
      {"other status, then refused", {"restore", "--revision", "4", "layers/web.toml"}, 3,
       "error: 409 try later\n"},
      {"not UTF-8", {"restore", "--revision", "5", "layers/web.toml"}, 1,
       "error: stream did not contain valid UTF-8\n"},
      {"not a spec path", {"restore", "--revision", "2", "layers/web.toml", "notes.txt"}, 1,
       "error: notes.txt is not a spec path\n"},
      {"the marker directory", {"restore", "--revision", "2", ".glimmerwick/base.json"}, 1,
       "error: .glimmerwick/base.json is not a spec path\n"},
      {"outside", {"restore", "--revision", "2", "../x.toml"}, 1,
       "error: ../x.toml is outside the working copy " + wc.string() + "\n"},
  };
  for (const auto& c : cases) {
    const std::size_t before = server.requests().size();
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    // Whatever the failure, the local file keeps its pulled text.
    EXPECT_EQ(read("layers/web.toml"), web) << c.name;
    // The wording of the expected error picks out the cases that fail on their arguments alone.
    // The others need the server to fail.
    if (c.err.find("spec path") != std::string::npos || c.err.find("outside") != std::string::npos) {
      EXPECT_EQ(server.requests().size(), before) << c.name << ": checked before any request";
    }
  }
}

TEST_F(SpecCommandsTest, Rebase) {
  const std::string base_text = "a\nb\nc\n";
  pull(3, {{"layers/web.toml", web}, {"layers/merge.toml", base_text}, {"layers/clash.toml", base_text}});
  // Ours changes the first line and revision 4 the last, so the two edits merge cleanly into x, b,
  // z.
  write("layers/merge.toml", "x\nb\nc\n");
  // Both sides change the middle line differently, which must give a conflict.
  write("layers/clash.toml", "a\nmine\nc\n");
  write("layers/web.toml", layer_text("web", 1));  // layout only: takes the new text
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision":4})"));
  const std::string web4 = canonical_layer("layers/web.toml", "web", 4);
  server.on("GET", revision_archive_target(4),
            revision_archive_reply({{"layers/web.toml", web4}, {"layers/merge.toml", "a\nb\nz\n"},
                           {"layers/clash.toml", "a\ntheirs\nc\n"}, {"layers/new.toml", db}}));

  const RunResult r = wickctl.run({"rebase"});
  // A conflict gives status 3 although the rebase is carried through: the other files and
  // base.json are written as well.
  EXPECT_EQ(r.status, 3) << r.err;
  // The four are web, merge, clash and new. The file with the conflict is counted too.
  EXPECT_EQ(r.out, "rebased:       r3 \u2192 r4\nfiles updated: 4\nconflict: layers/clash.toml\n");
  EXPECT_EQ(read("layers/merge.toml"), "x\nb\nz\n");
  EXPECT_EQ(read("layers/clash.toml"),
            "a\n<<<<<<< working copy\nmine\n=======\ntheirs\n>>>>>>> r4\nc\n");
  EXPECT_EQ(read("layers/web.toml"), web4);
  EXPECT_EQ(read("layers/new.toml"), db);
  EXPECT_EQ(read(".glimmerwick/base.json"), "{\n  \"revision\": 4\n}\n");
  // The stored base takes the server's text without conflict markers, so later comparisons are
  // made against revision 4 itself.
  EXPECT_EQ(read(".glimmerwick/base/layers/clash.toml"), "a\ntheirs\nc\n");

  // At the latest revision only base.json is written; a merged change set
  // is dropped from it.
  write(".glimmerwick/base.json",
        "{\"revision\": 4, \"change_set\": {\"id\": \"c1\", \"number\": 2, \"state\": \"open\"}}");
  server.on("GET", "/api/v1/change-sets/c1", json_reply(200, R"({"state":"merged"})"));
  const RunResult again = wickctl.run({"-o", "json", "rebase"});
  // Markers left in clash.toml by the earlier run do not count as a conflict of this one, so the
  // status is 0.
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(Json::parse(again.out), Json::parse(R"({"changed":[],"conflicts":[],"revision":4})"));
  EXPECT_EQ(read(".glimmerwick/base.json"), "{\n  \"revision\": 4\n}\n");
  // With the revision unchanged the file is left as it is, markers included.
  EXPECT_EQ(read("layers/clash.toml"), "a\n<<<<<<< working copy\nmine\n=======\ntheirs\n>>>>>>> r4\nc\n");
}

TEST_F(SpecCommandsTest, GrammarRefusals) {
  struct Case {
    std::vector<std::string> args;
  };
  // The cases cover a missing subcommand, surplus arguments, a required option or path left out,
  // and values that are not integers, such as "r3" for a revision.
  const std::vector<Case> cases = {
      {{"spec"}}, {{"status", "x"}}, {{"rebase", "x"}}, {{"restore", "a.toml"}}, {{"restore", "--revision", "1"}},
      {{"log", "--limit", "x"}}, {{"log", "a", "b"}}, {{"spec", "pull", "a", "b"}}, {{"spec", "rules", "x"}},
      {{"spec", "pull", "--revision", "r3"}},
  };
  for (const auto& c : cases) {
    const RunResult r = wickctl.run(c.args);
    // Status 2 is for a command line that does not fit the grammar, apart from the 1 and 3 that
    // failing runs give.
    EXPECT_EQ(r.status, 2) << c.args[0] << " " << (c.args.size() > 1 ? c.args[1] : "");
  }
  // This test pulls nothing, so there is no working copy either: the refusal has to come from the
  // arguments alone.
  EXPECT_TRUE(server.requests().empty());
}

}  // namespace
}  // namespace wick
