// `rebase` in process against scripted replies: what it asks in which order
// and what it leaves behind when the server's answer is of no use. The
// three-way merge and the JSON of a rebase at the latest revision are
// checked end to end in rebase_scenario_test.cc, the merge itself in
// workcopy/rebase_test.cc.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "core/testing/temp_dir.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/testing/archive_builder.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

using testing::gzip;
using testing::TarBuilder;

const char* const kLatest = "GET /api/v1/spec/revisions/latest";
// The 4 must agree with the revision in the scripted replies, since the path is built from that
// answer.
const char* const kArchive4 = "GET /api/v1/spec/revisions/4/archive";

// One run with the state around it: change_set is recorded in the working copy before the run, the
// two texts are compared after it.
struct RebaseCase {
  FamilyCase run;
  std::optional<ChangeSetRef> change_set;
  // What the working copy holds afterwards.
  std::string base_json;
  // The text of layers/a.toml: "old\n" if the run wrote nothing, "new\n" once revision 4 is in.
  std::string file;
};

// The working copy has no local edits, so layers/a.toml takes the revision's text and no case ends
// in a conflict. The order of .requests is part of the check: the change set is asked for after
// the latest revision and before the archive.
TEST(RebaseCommand, RequestsAndWhatStays) {
  const ChangeSetRef open{"c1", 2, "open"};
  const std::string base3 = "{\n  \"revision\": 3\n}\n";
  // Compared as text with the file on disk, so indent, key order and the last newline count.
  const std::string base3_cs =
      "{\n  \"revision\": 3,\n  \"change_set\": {\n    \"id\": \"c1\",\n    \"number\": 2,\n"
      "    \"state\": \"open\"\n  }\n}\n";
  // Differs from base3_cs in the revision alone: a change set that is still open moves along with
  // the rebase.
  const std::string base4_cs =
      "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"c1\",\n    \"number\": 2,\n"
      "    \"state\": \"open\"\n  }\n}\n";
  const std::string archive4 = gzip(TarBuilder().file("layers/a.toml", "new\n").finish());
  // 'S' is the type GNU tar gives a sparse file. The download skips that member with a warning, so
  // layers/a.toml is the one file updated.
  const std::string sparse4 =
      gzip(TarBuilder().file("layers/a.toml", "new\n").add({"layers/b.toml", "data", 'S', "", true}).finish());
  // The empty id is no object id, so that case goes straight from the latest revision to the
  // archive. A revision of "4" is a string and ends the run at once: although c1 is recorded, it
  // is not asked for, and the base record keeps revision 3. The text "garbage" fails as gzip after
  // both requests, and the old file stays.
  const std::vector<RebaseCase> cases = {
      {{.name = "a change set still open stays recorded across the rebase; JSON names both revisions",
        .args = {},
        .replies = {{200, R"({"revision": 4})"}, {200, R"({"state": "open"})"}, {200, archive4}},
        .requests = {kLatest, "GET /api/v1/change-sets/c1", kArchive4},
        .out = "{\n  \"changed\": [\n    \"layers/a.toml\"\n  ],\n  \"conflicts\": [],\n  \"from\": 3,\n"
               "  \"revision\": 4\n}\n",
        .json = true},
       open,
       base4_cs,
       "new\n"},
      {{.name = "a change set recorded without an id is not asked for, and stays recorded",
        .args = {},
        .replies = {{200, R"({"revision": 4})"}, {200, archive4}},
        .requests = {kLatest, kArchive4},
        .out = "rebased:       r3 \u2192 r4\nfiles updated: 1\n"},
       ChangeSetRef{"", 2, "open"},
       "{\n  \"revision\": 4,\n  \"change_set\": {\n    \"id\": \"\",\n    \"number\": 2,\n"
       "    \"state\": \"open\"\n  }\n}\n",
       "new\n"},
      {{.name = "without a change set the latest revision and its archive are the only requests",
        .args = {},
        .replies = {{200, R"({"revision": 4})"}, {200, archive4}},
        .requests = {kLatest, kArchive4},
        .out = "rebased:       r3 \u2192 r4\nfiles updated: 1\n"},
       std::nullopt,
       "{\n  \"revision\": 4\n}\n",
       "new\n"},
      {{.name = "sparse members of the archive are told of on stderr",
        .args = {},
        .replies = {{200, R"({"revision": 4})"}, {200, sparse4}},
        .requests = {kLatest, kArchive4},
        .out = "rebased:       r3 \u2192 r4\nfiles updated: 1\n",
        .err = "warning: r4: skipped the sparse archive member layers/b.toml\n"},
       std::nullopt,
       "{\n  \"revision\": 4\n}\n",
       "new\n"},
      {{.name = "a latest revision that is not an integer: no archive asked for, nothing written",
        .args = {},
        .replies = {{200, R"({"revision": "4"})"}},
        .requests = {kLatest},
        .error = R"(no revision in {"revision":"4"})"},
       open,
       base3_cs,
       "old\n"},
      {{.name = "a damaged archive writes nothing",
        .args = {},
        .replies = {{200, R"({"revision": 4})"}, {200, "garbage"}},
        .requests = {kLatest, kArchive4},
        .error = "reading /api/v1/spec/revisions/4/archive: gzip: incorrect header check"},
       std::nullopt,
       base3,
       "old\n"},
  };
  for (const RebaseCase& c : cases) {
    // A directory for each case, because a rebase rewrites base.json and the files that the next
    // case would start from.
    TempDir dir;
    // Checks out revision 3 with the case's change set. A failure ends the test here, as the
    // comparisons below would mean nothing without a working copy.
    ASSERT_TRUE(check_out_revision(dir.path(), 3, {{"layers/a.toml", "old\n"}}, testing::no_warning_expected(),
                                   real_file_system(), c.change_set)
                    .ok());
    // The case is const and its directory is known only now, so the run is copied to receive its
    // cwd.
    FamilyCase run = c.run;
    run.cwd = dir.path().string();
    check_family_case("rebase", run);
    // Checked after failed runs as well, which proves that they left the record alone.
    EXPECT_EQ(read_test_file(dir.path() / ".glimmerwick/base.json"), c.base_json) << c.run.name;
    EXPECT_EQ(read_test_file(dir.path() / "layers/a.toml"), c.file) << c.run.name;
  }
}

// The case lists no requests: the working copy is opened before the server is asked for its latest
// revision, so the error comes first.
TEST(RebaseCommand, OutsideAWorkingCopyAsksNothing) {
  TempDir dir;
  check_family_case("rebase", {.name = "no working copy",
                               .args = {},
                               .error = "not in a working copy (run `wickctl spec pull` first)",
                               .cwd = dir.path().string()});
}

}  // namespace
}  // namespace wick
