// A working copy that no command can open until the operator acts: the
// message says what to inspect and how to clear it, and nothing is changed
// on the way.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "api/testing/scenario.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// The base copy and the working file hold the same text, so there is no local change to report,
// and what a scenario shows comes from the journal, lock or link planted beside them.
const ScenarioFile kBase{".glimmerwick/base.json", "{\"revision\": 1}\n"};
const ScenarioFile kBaseFile{".glimmerwick/base/layers/a.toml", "a\n"};
const ScenarioFile kWorkingFile{"layers/a.toml", "a\n"};

// Shared by the four journal scenarios, which differ in the first line of the error and not in
// this advice after it.
const std::string kJournalAdvice =
    "This wickctl cannot complete the update the journal records, and no command works in {dir} while it is "
    "there.\n"
    "Inspect it, and any staging directory {dir}/.glimmerwick/.stage-*: an interrupted update keeps there what it "
    "had not yet moved into place. Each working file is whole, as it was before the update or as the update wrote "
    "it. Its taken/ holds the files the update took away from their places; a save written into one of them "
    "through a program that held it open is there only, and no command looks at it once the staging directory is "
    "moved: copy what you need of it back to its place first.\n"
    "To clear it, move the journal and the staging directories out of {dir}/.glimmerwick. The base copy may then "
    "be the one from before or after the update, or none: compare with `wickctl status` and `wickctl diff`, or pull "
    "into a "
    "new directory with `wickctl spec pull DIR` and copy your changes there.\n";

// Asks whether something is at the journal's place, not what, so it serves a file, a directory and
// a link alike. The check of layers/a.toml matters most for the linked journal, whose "remove"
// names that file: had the update been carried out, the file would be gone.
void journal_stays(const fs::path& dir) {
  // symlink_status looks at the link itself; fs::exists on the plain path would follow it and
  // judge the target.
  EXPECT_TRUE(fs::exists(fs::symlink_status(dir / ".glimmerwick/journal.json")));
  EXPECT_EQ(read_test_file(dir / "layers/a.toml"), "a\n");
}

TEST(BlockedWorkingCopy, AJournalThatCannotBeCompletedSaysHowToClearIt) {
  // A journal this wickctl writes, complete and valid, that removes
  // layers/a.toml: followed through a link, it would act on this copy.
  const auto plant_linked_journal = [](const fs::path& dir) {
    // The journal is whole and the staging directory it names exists, so neither damaged text nor
    // a missing stage can cause the refusal: the link is what remains.
    fs::create_directories(dir / "elsewhere");
    fs::create_directories(dir / ".glimmerwick/.stage-Ab12cd");
    write_test_file(dir / "elsewhere/journal.json",
                    R"({"remove":["layers/a.toml"],"stage":".stage-Ab12cd","what":"checkout of r2","write":[]})");
    fs::create_symlink(dir / "elsewhere/journal.json", dir / ".glimmerwick/journal.json");
  };
  const auto plant_journal_directory = [](const fs::path& dir) {
    fs::create_directories(dir / ".glimmerwick/journal.json");
  };
  // The first two rows part the ways a file can fail to be a journal: text cut off inside a
  // string, which is no JSON, and well-formed JSON with other keys. Both must end in the same
  // message. The last two are planted by prepare_dir, since a list of files with contents cannot
  // express an empty directory or a link.
  run_scenarios({
      {.name = "a damaged journal",
       .args = {"status"},
       .files = {kBase, kBaseFile, kWorkingFile, {".glimmerwick/journal.json", "{\"remove\":[],\"sta"}},
       .err =
           "error: reading {dir}/.glimmerwick/journal.json: not a journal of a working-copy update\n" + kJournalAdvice,
       .status = 1,
       .check_dir = journal_stays},
      {.name = "a journal of another shape",
       .args = {"diff"},
       .files = {kBase, kBaseFile, kWorkingFile, {".glimmerwick/journal.json", R"({"version":2,"steps":[]})"}},
       .err =
           "error: reading {dir}/.glimmerwick/journal.json: not a journal of a working-copy update\n" + kJournalAdvice,
       .status = 1,
       .check_dir = journal_stays},
      {.name = "a directory in the journal's place",
       .args = {"status"},
       .files = {kBase, kBaseFile, kWorkingFile},
       .err = "error: reading {dir}/.glimmerwick/journal.json: not a regular file\n" + kJournalAdvice,
       .status = 1,
       .prepare_dir = plant_journal_directory,
       .check_dir = journal_stays},
      {.name = "a journal that is a symbolic link is not followed",
       .args = {"status"},
       .files = {kBase, kBaseFile, kWorkingFile},
       .err = "error: refusing the journal {dir}/.glimmerwick/journal.json: {dir}/.glimmerwick/journal.json is a "
              "symbolic link\n" +
              kJournalAdvice,
       .status = 1,
       .prepare_dir = plant_linked_journal,
       .check_dir = journal_stays},
  });
}

TEST(BlockedWorkingCopy, ADirectoryInTheLockFilesPlaceSaysHowToClearIt) {
  const std::string advice =
      "wickctl locks this file, which holds nothing, so that commands on the working copy take turns; a directory "
      "in its place stops every one of them.\nInspect it, and remove it once it holds nothing you need: the next "
      "command makes the file again.\n";
  // Fails both when the directory was removed and when a command put a lock file in its place.
  const auto lock_stays = [](const fs::path& dir) { EXPECT_TRUE(fs::is_directory(dir / ".glimmerwick/lock")); };
  std::vector<Scenario> rows;
  for (const char* command : {"status", "diff"}) {
    // Naming a file beneath .glimmerwick/lock makes the lock itself a directory. The first line of
    // the error ends in the system's own words: 21 is EISDIR on Linux.
    rows.push_back({.name = std::string(command) + " with a directory at the lock",
                    .args = {command},
                    .files = {kBase, kBaseFile, kWorkingFile, {".glimmerwick/lock/left-here", ""}},
                    .err = "error: locking {dir}/.glimmerwick/lock: Is a directory (os error 21)\n" + advice,
                    .status = 1,
                    .check_dir = lock_stays});
  }
  run_scenarios(rows);
}

// A symbolic link at `.glimmerwick` or at its lock file is never followed:
// the refusal says what to do about it, and nothing is changed.
TEST(BlockedWorkingCopy, ALinkAtTheRecordOrTheLockSaysHowToClearIt) {
  const std::string lock_advice =
      "wickctl locks this file, which holds nothing, so that commands on the working copy take turns; a symbolic "
      "link in its place stops every one of them.\nInspect it, and remove the link: the next command makes the file "
      "again.\n";
  const std::string record_advice =
      "wickctl keeps the working copy's record in this directory and follows no symbolic link there, so that "
      "nothing it writes for the working copy lands outside it; a link in its place stops every command.\nInspect "
      "where it leads, and put the directory itself in the link's place: move it there, or pull into a new "
      "directory with `wickctl spec pull DIR` and copy your changes there.\n";
  // The link leads to an existing regular file, so opening it through the link would work. The
  // refusal therefore comes from the link itself, not from a dangling target.
  const auto link_lock = [](const fs::path& dir) {
    write_test_file(dir / "elsewhere-lock", "");
    fs::create_symlink(dir / "elsewhere-lock", dir / ".glimmerwick/lock");
  };
  // The rename must come first, as a link cannot be made at an occupied path. Paths below
  // .glimmerwick then resolve to the same contents as before, so a command that followed the link
  // would find a whole record and go on.
  const auto link_record = [](const fs::path& dir) {
    fs::rename(dir / ".glimmerwick", dir / "elsewhere");
    fs::create_symlink(dir / "elsewhere", dir / ".glimmerwick");
  };
  // In the record's case .glimmerwick/lock resolves to elsewhere/lock, so a file there would show
  // that a command took its lock through the link. In the lock's case there is no elsewhere
  // directory, and that line holds by itself.
  const auto left_as_is = [](const fs::path& dir) {
    EXPECT_EQ(read_test_file(dir / "layers/a.toml"), "a\n");
    EXPECT_FALSE(fs::exists(dir / "elsewhere/lock"));
  };
  std::vector<Scenario> rows;
  for (const char* command : {"status", "diff"}) {
    rows.push_back({.name = std::string(command) + " with a link at the lock",
                    .args = {command},
                    .files = {kBase, kBaseFile, kWorkingFile},
                    .err = "error: {dir}/.glimmerwick/lock is a symbolic link\n" + lock_advice,
                    .status = 1,
                    .prepare_dir = link_lock,
                    .check_dir = left_as_is});
    // link_record renames the directory that the files list creates, so it relies on prepare_dir
    // running after the files are written.
    rows.push_back({.name = std::string(command) + " with a link at the record",
                    .args = {command},
                    .files = {kBase, kBaseFile, kWorkingFile},
                    .err = "error: {dir}/.glimmerwick is a symbolic link\n" + record_advice,
                    .status = 1,
                    .prepare_dir = link_record,
                    .check_dir = left_as_is});
  }
  run_scenarios(rows);
}

}  // namespace
}  // namespace wick
