// `spec` end to end: the real binary against the scripted HTTPS server on
// 127.0.0.1.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/testing/working_copy_scenario.h"
#include "core/json.h"
#include "core/json_text.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/testing/archive_builder.h"
#include "workcopy/testing/killed_writer.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

// Adds nothing to the base fixture; the name groups the tests of the `spec` commands.
class SpecCommandTest : public WorkingCopyScenarioTest {};

// Neither `new` nor `new/dir` exists beforehand, so the pull has to make both. With no --revision
// it asks for the latest number first and then fetches that revision's archive.
TEST_F(SpecCommandTest, PullIntoANewDirectoryThenStatus) {
  server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision": 7})"));
  server.on("GET", revision_archive_target(7),
            revision_archive_reply({{"layers/web.toml", web}, {"layers/db.toml", db}}));
  const RunResult r = wickctl.run({"spec", "pull", "new/dir"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "r7: 2 files in " + (wc / "new/dir").string() + "\n");
  EXPECT_EQ(WickctlRunner::read_file(wc / "new/dir/layers/web.toml"), web);
  // With no change set to keep, the base record holds the revision alone, without a `change_set`
  // key; the JSON status below reports that as null.
  EXPECT_EQ(WickctlRunner::read_file(wc / "new/dir/.glimmerwick/base.json"), "{\n  \"revision\": 7\n}\n");

  // Status runs one level below the root, so it has to find the working copy by walking up, and
  // still names `new/dir` as the root.
  wickctl.set_working_directory(wc / "new/dir/layers");
  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.out, "base r7\nno changes\n");
  const RunResult json = wickctl.run({"-o", "json", "status"});
  EXPECT_EQ(json.out, "{\n  \"base_revision\": 7,\n  \"change_set\": null,\n  \"files\": [],\n  \"root\": \"" +
                          (wc / "new/dir").string() + "\"\n}\n");
}

TEST_F(SpecCommandTest, PullJsonAndOverAnotherRevision) {
  pull(1, {{"layers/web.toml", web}, {"routes/old/r.toml", db}});
  server.on("GET", revision_archive_target(2), revision_archive_reply({{"layers/web.toml", web}}));
  const RunResult r = wickctl.run({"-o", "json", "spec", "pull", "--revision", "2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\n  \"dir\": \"" + wc.string() + "\",\n  \"files\": 1,\n  \"revision\": 2\n}\n");
  // `routes/old/r.toml` was the only file under `routes` and r2 does not have it: the checkout
  // removes the file and also the two directories it leaves empty.
  EXPECT_FALSE(std::filesystem::exists(wc / "routes"));
  // --revision never asks for the latest one.
  for (const std::string& t : targets()) EXPECT_EQ(t.find("latest"), std::string::npos) << t;
}

// A refused pull must cost nothing: no request is sent and no marker directory is made. The last
// part shows the neighbouring cases that are let through.
TEST_F(SpecCommandTest, PullGuards) {
  pull(1, {{"layers/web.toml", web}});
  // The edit also breaks the TOML syntax. The file must still be counted as changed, not reported
  // as a parse error.
  write("layers/web.toml", web + "# edited\n[[[");
  std::filesystem::create_directories(wc / "layers/sub");
  std::filesystem::create_directories(wickctl.dir() / "other");
  WickctlRunner::write_file(wickctl.dir() / "other/a.toml", "x");
  std::filesystem::create_directories(wickctl.dir() / "readme");
  WickctlRunner::write_file(wickctl.dir() / "readme/README.md", "hello");
  // Revision 3 is served so that the accepted pull at the end can succeed; the refused ones must
  // not reach it.
  server.on("GET", revision_archive_target(3), revision_archive_reply({{"layers/web.toml", web}}));
  // Counted after the setup pull, whose own requests are not under test.
  const std::size_t before = server.requests().size();

  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // The expected texts keep `..` in `../other`: run_spec_pull drops only the "." components from
  // the target it names, and check_target normalizes a copy of the path just for the comparison
  // with the root.
  const std::vector<Case> cases = {
      {"dirty working copy",
       {"spec", "pull", "--revision", "3"},
       1,
       "error: the working copy has 1 changed file(s) (layers/web.toml); submit them, or use `wickctl rebase`\n"},
      {"inside a working copy",
       {"spec", "pull", "layers/sub", "--revision", "3"},
       1,
       "error: " + (wc / "layers/sub").string() + " is inside the working copy " + wc.string() + "\n"},
      {"spec files already there",
       {"spec", "pull", "../other", "--revision", "3"},
       1,
       "error: " + (wc / "../other").string() + " already contains spec files\n"},
  };
  for (const auto& c : cases) {
    const RunResult r = wickctl.run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  // check_target runs before the client is used, so all three refusals leave the count where the
  // setup pull put it.
  EXPECT_EQ(server.requests().size(), before);
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/sub/.glimmerwick"));

  // Other files are fine, and a sibling reached with ".." is not inside.
  const RunResult readme = wickctl.run({"spec", "pull", "../readme", "--revision", "3"});
  // A directory that is not empty is accepted as long as the scan finds no spec files in it, and
  // the README is left as it was.
  EXPECT_EQ(readme.status, 0) << readme.err;
  EXPECT_EQ(readme.out, "r3: 1 files in " + (wc / "../readme").string() + "\n");
  EXPECT_EQ(WickctlRunner::read_file(wickctl.dir() / "readme/README.md"), "hello");
}

// A directory of the working copy replaced by a symbolic link to one
// outside it: its files are missing, not changed, and the pull says what
// stops it as a command that writes there says it, not to submit them.
TEST_F(SpecCommandTest, PullThroughALinkedDirectorySaysItIsALink) {
  pull(1, {{"layers/web.toml", web}, {"layers/db.toml", db}, {"routes/r.toml", db}});
  const std::filesystem::path outside = wickctl.dir() / "outside";
  std::filesystem::create_directories(outside);
  // The files keep their bytes and can still be read through the link, so the refusal rests on the
  // link alone and not on any difference in content.
  std::filesystem::rename(wc / "layers", outside / "layers");
  std::filesystem::create_symlink(outside / "layers", wc / "layers");
  server.on("GET", revision_archive_target(2), revision_archive_reply({{"layers/web.toml", web}}));
  const std::size_t before = server.requests().size();
  const RunResult r = wickctl.run({"spec", "pull", "--revision", "2"});
  EXPECT_EQ(r.status, 1);
  // check_target looks for links on the way to each changed path before it words the refusal over
  // changed files. The error therefore names the link, `layers`, rather than the two files behind
  // it.
  EXPECT_EQ(r.err, "error: " + (wc / "layers").string() + " is a symbolic link\n");
  EXPECT_EQ(server.requests().size(), before);
  // r2 has no `layers/db.toml`, so a checkout that followed the link would have removed this file
  // outside the working copy.
  EXPECT_EQ(WickctlRunner::read_file(outside / "layers/db.toml"), db);
}

// The pull replaces every file: a record of unchanged files that holds an
// edited file with its present stamps (kept where the change time follows
// the modification time) must not make it lose the edit.
TEST_F(SpecCommandTest, PullComparesTheBytesWhateverTheRecordSays) {
  pull(1, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  const std::string edited = canonical_layer("layers/web.toml", "web", 9);
  write("layers/web.toml", edited);
  // From here on the record vouches for the edited file as well, so a comparison that relies on it
  // sees no change.
  plant_clean_record({"layers/db.toml", "layers/web.toml"});
  // The record is trusted as it stands: status and diff skip the file.
  EXPECT_EQ(wickctl.run({"status"}).out, "base r1\nno changes\n");

  // r2 brings the old `web.toml` and no `db.toml`: a pull that went ahead would overwrite the edit
  // and remove the other file, which the last two checks would catch.
  server.on("GET", revision_archive_target(2), revision_archive_reply({{"layers/web.toml", web}}));
  // check_target passes RecordUse::ReadEveryPair, so the edit is found although status has just
  // reported no changes.
  const RunResult r = wickctl.run({"spec", "pull", "--revision", "2"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "error: the working copy has 1 changed file(s) (layers/web.toml); submit them, or use `wickctl rebase`\n");
  EXPECT_EQ(read("layers/web.toml"), edited);
  EXPECT_EQ(read("layers/db.toml"), db);
}

// The refusal over changed files names them, in path order, up to ten.
TEST_F(SpecCommandTest, PullRefusalNamesTheChangedFiles) {
  struct Row {
    std::string name;
    // How many layers/nNN.toml files are added.
    int added;
    std::string named;
  };
  // Each row also has one edit and one removal, so `added` plus 2 files are changed. With 8 added
  // that is 10, all named and no "more". With 11 added it is 13: ten are named and "3 more" stands
  // for n09, n10 and web.toml.
  const std::vector<Row> rows = {
      {"an edit and a removal", 0, "layers/db.toml, layers/web.toml"},
      {"ten in all", 8,
       "layers/db.toml, layers/n00.toml, layers/n01.toml, layers/n02.toml, layers/n03.toml, layers/n04.toml, "
       "layers/n05.toml, layers/n06.toml, layers/n07.toml, layers/web.toml"},
      {"more than ten", 11,
       "layers/db.toml, layers/n00.toml, layers/n01.toml, layers/n02.toml, layers/n03.toml, layers/n04.toml, "
       "layers/n05.toml, layers/n06.toml, layers/n07.toml, layers/n08.toml and 3 more"},
  };
  server.on("GET", revision_archive_target(2), revision_archive_reply({{"layers/web.toml", web}}));
  for (const Row& row : rows) {
    pull(1, {{"layers/web.toml", web}, {"layers/db.toml", db}});
    write("layers/web.toml", canonical_layer("layers/web.toml", "web", 9));
    // A removed file counts as a change and is named like an edited one.
    std::filesystem::remove(wc / "layers/db.toml");
    for (int n = 0; n < row.added; ++n) {
      // The zero padding keeps path order equal to number order: n09 sorts before n10, where n9
      // would sort after it.
      const std::string name = (n < 10 ? "n0" : "n") + std::to_string(n);
      write("layers/" + name + ".toml", canonical_layer("layers/" + name + ".toml", name, 3));
    }
    const RunResult r = wickctl.run({"spec", "pull", "--revision", "2"});
    EXPECT_EQ(r.status, 1) << row.name;
    EXPECT_EQ(r.err, "error: the working copy has " + std::to_string(row.added + 2) + " changed file(s) (" + row.named +
                         "); submit them, or use `wickctl rebase`\n")
        << row.name;
    // Clean again for the next row.
    for (int n = 0; n < row.added; ++n) {
      std::filesystem::remove(wc / ("layers/" + std::string(n < 10 ? "n0" : "n") + std::to_string(n) + ".toml"));
    }
    // Putting back the bytes of r1 is enough to undo both the edit and the removal, since changes
    // are judged by content.
    write("layers/web.toml", web);
    write("layers/db.toml", db);
  }
}

// The recorded change set survives only if the pull is at the recorded revision and the server
// does not answer merged, closed or not found. Each row checks the base record afterwards and
// whether the server was asked at all.
TEST_F(SpecCommandTest, PullKeepsAnOpenChangeSetAtTheSameRevisionOnly) {
  struct Case {
    std::string name;
    int revision;
    std::optional<ScriptedReply> change_set;  // nullopt: no request expected
    bool kept;
    // The space shows that the id is escaped in the request path, where it becomes `cs%201`.
    std::string recorded_id = "cs 1";
  };
  const std::vector<Case> cases = {
      {"open at the same revision", 4, json_reply(200, R"({"state":"open"})"), true},
      // Its request would name the change-sets collection.
      {"recorded without an id: kept, not asked for", 4, std::nullopt, true, ""},
      {"no state at the same revision", 4, json_reply(200, R"({})"), true},
      {"merged", 4, json_reply(200, R"({"state":"merged"})"), false},
      {"closed", 4, json_reply(200, R"({"state":"closed"})"), false},
      {"gone from the server", 4, json_reply(404, R"({"title":"not found"})"), false},
      {"another revision", 5, std::nullopt, false},
  };
  for (const auto& c : cases) {
    // Written in the exact layout the program itself uses, because a kept record is compared with
    // the whole file. The `state` in it is the recorded one: a reply without a state must leave
    // "open" in place.
    const std::string recorded = "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"" + c.recorded_id +
                                 "\",\n    \"number\": 9,\n    \"state\": \"open\"\n  }\n}\n";
    pull(4, {{"layers/web.toml", web}});
    write(".glimmerwick/base.json", recorded);
    if (c.change_set) server.on("GET", "/api/v1/change-sets/cs%201", *c.change_set);
    server.on("GET", revision_archive_target(c.revision), revision_archive_reply({{"layers/web.toml", web}}));
    // The setup pull sends requests too; only those after this point belong to the case.
    const std::size_t before = server.requests().size();
    const RunResult r = wickctl.run({"spec", "pull", "--revision", std::to_string(c.revision)});
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    // A dropped change set leaves no trace: the file goes back to the revision alone, 4 for a
    // merged one and 5 for the pull of another revision.
    const std::string want_base = c.kept ? recorded : "{\n  \"revision\": " + std::to_string(c.revision) + "\n}\n";
    EXPECT_EQ(read(".glimmerwick/base.json"), want_base) << c.name;
    const auto all = targets();
    const std::vector<std::string> sent(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    const bool asked = std::ranges::any_of(
        sent, [](const std::string& request) { return request.starts_with("GET /api/v1/change-sets/"); });
    // At another revision the change set is dropped without asking, since no answer could keep it.
    EXPECT_EQ(asked, c.change_set.has_value()) << c.name;
  }
}

// Each row fails at a later stage: reading the revision number, reading the archive's header, and
// checking the member paths. None may leave the target directory behind.
TEST_F(SpecCommandTest, BadServerInputWritesNothing) {
  struct Case {
    std::string name;
    std::optional<ScriptedReply> latest;
    ScriptedReply archive;
    std::string err;
  };
  std::string bad = testing::TarBuilder().file("a.toml", "A").finish();
  // Turns the member name `a.toml` into `a.txml` after its header checksum was computed. The gzip
  // layer is added later and stays intact, so the error comes from the tar reader.
  bad[3] = 'x';
  // In the last row a valid member comes before the invalid one. It must not be written either:
  // the whole archive is unpacked into a tree in memory before the checkout starts.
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
    server.on("GET", revision_archive_target(7), c.archive);
    const RunResult r = wickctl.run({"spec", "pull", "fresh"});
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
    EXPECT_FALSE(std::filesystem::exists(wc / "fresh")) << c.name;
  }
}

// A file the revision holds as a sparse member is not written: each one is
// named on standard error, so that a file the pull removes does not go
// without a word.
TEST_F(SpecCommandTest, PullWarnsOfSkippedSparseMembers) {
  pull(1, {{"layers/web.toml", web}, {"layers/db.toml", db}});
  // Holds both ways a member can be marked sparse: by the type flag `S`, and by pax records, which
  // apply to the member that follows them. In the second the real name is in GNU.sparse.name, and
  // the member's own path is a placeholder.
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
  EXPECT_EQ(r.out, "r2: 1 files in " + wc.string() + "\n");
  // The warnings follow archive order and give the real name of the pax member. Its carriage
  // return is printed as the two characters `\r`, so a name from the server cannot steer the
  // terminal.
  EXPECT_EQ(r.err,
            "warning: r2: skipped the sparse archive member layers/db.toml\n"
            "warning: r2: skipped the sparse archive member layers/s\\r.toml\n");
  // r1 had this file. The unpacked tree lacks it, so the checkout removes it like any file the
  // revision does not have.
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/db.toml"));
}

// A command names the working copy's root as its walk up finds it,
// whichever command it is and however a pull names its directory: "wc",
// never "wc/." or "wc/" (nor "wc/./.glimmerwick/..."). Each row runs where
// a pull of r2 was killed after its journal, which it completes first.
TEST_F(SpecCommandTest, EveryCommandNamesTheRootAlike) {
  const std::map<std::string, std::string> r1 = {{"layers/web.toml", web}};
  // The same path with other content, so that going from r1 to r2 has to write `layers/web.toml`,
  // the step at which the hook below stops.
  const std::map<std::string, std::string> r2 = {{"layers/web.toml", db}};
  pull(1, r1);
  server.on("GET", revision_archive_target(2), revision_archive_reply(r2));
  const std::string dir = wc.string();
  struct Row {
    std::vector<std::string> args;
    std::string out;
  };
  // The pull rows spell one directory in several ways and must all print it alike. They pull r2
  // again over the r2 just completed, which is accepted because the completed copy has no changes.
  const std::vector<Row> rows = {
      {{"status"}, "base r2\nno changes\n"},
      {{"diff"}, ""},
      {{"spec", "pull", "--revision", "2"}, "r2: 1 files in " + dir + "\n"},
      {{"spec", "pull", ".", "--revision", "2"}, "r2: 1 files in " + dir + "\n"},
      {{"spec", "pull", "./", "--revision", "2"}, "r2: 1 files in " + dir + "\n"},
      {{"spec", "pull", dir + "/./", "--revision", "2"}, "r2: 1 files in " + dir + "\n"},
      {{"-o", "json", "spec", "pull", ".", "--revision", "2"},
       to_json_pretty(Json{{"dir", dir}, {"files", 1}, {"revision", 2}}) + "\n"},
  };
  const UpdateStepHook killed = [](std::string_view step) {
    return step == "write layers/web.toml" ? StepAction::Stop : StepAction::Go;
  };
  for (const Row& row : rows) {
    std::string trace;
    for (const std::string& arg : row.args) trace += " " + arg;
    // The checkout must report failure here, since the hook stopped it before the file was
    // written; success would mean the step's name no longer matches.
    ASSERT_FALSE(
        check_out_revision(wc, 2, r2, testing::no_warning_expected(), real_file_system(), std::nullopt, killed).ok())
        << trace;
    testing::as_if_its_writer_was_killed(wc);
    const RunResult r = wickctl.run(row.args);
    EXPECT_EQ(r.status, 0) << trace << ": " << r.err;
    // The note goes to standard error, so the output compared below, JSON included, holds only the
    // command's own result.
    EXPECT_EQ(r.err, "note: completed an interrupted pull of r2 in " + dir + "\n") << trace;
    EXPECT_EQ(r.out, row.out) << trace;
    // Back to r1, so that the next row again has an update to interrupt.
    pull(1, r1);
  }
}

TEST_F(SpecCommandTest, RulesRawInBothModes) {
  pull(3, {{"layers/web.toml", web}});
  // The body has no line feed at its end, which shows that neither mode adds one and that `-o
  // json` does not wrap the text.
  server.on("GET", "/api/v1/spec/rules", ScriptedReply{200, {{"content-type", "text/yaml"}}, "groups: []"});
  wickctl.set_working_directory(wc / "layers");
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"spec", "rules"}, {"-o", "json", "spec", "rules"}}) {
    const RunResult r = wickctl.run(args);
    EXPECT_EQ(r.status, 0) << args.size() << ": " << r.err;
    EXPECT_EQ(r.out, "groups: []") << args.size();
  }
  const auto sent = targets();
  // Each run fetches the rules anew; the earlier entries come from the setup pull.
  EXPECT_EQ(std::vector<std::string>(sent.end() - 2, sent.end()),
            (std::vector<std::string>{"GET /api/v1/spec/rules", "GET /api/v1/spec/rules"}));
}

TEST_F(SpecCommandTest, GrammarRefusals) {
  // In order: no subcommand, a second directory, an argument to `rules`, which takes none, and a
  // revision that is not an integer. Output writes revisions as `r3`, but the option takes the
  // bare number.
  expect_refused({{"spec"}, {"spec", "pull", "a", "b"}, {"spec", "rules", "x"}, {"spec", "pull", "--revision", "r3"}});
}

}  // namespace
}  // namespace wick
