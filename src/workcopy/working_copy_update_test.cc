#include "workcopy/working_copy_update.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/checkout.h"
#include "workcopy/clean_file_record.h"
#include "workcopy/expected_content.h"
#include "workcopy/file_system.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_switch.h"

namespace wick {
namespace {

using testing::FileSystemKind;
using testing::PlayedFileSystem;
using testing::PlayedKind;
using testing::ScratchDir;

// The reason of a refusal, without what the operator is told to do next.
std::string first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

// Every regular file below `dir` (base copy, base.json and whatever a
// writer left included), by relative path.
std::map<std::string, std::string> snapshot(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(dir.path()).generic_string();
    files[relative] = dir.read(relative);
  }
  return files;
}

const SpecTree kJournalOld{{"layers/a.toml", "a1"}, {"layers/gone/b.toml", "b1"}, {"routes/c.toml", "c1"}};
const SpecTree kJournalNew{{"layers/a.toml", "a2"}, {"routes/c.toml", "c1"}, {"routes/deep/d.toml", "d2"}};

// A working copy at r1 with two files of the user's own beside it.
// Also on the file systems a test plays, whose switch may warn.
void set_up_old(const ScratchDir& dir) {
  ASSERT_TRUE(
      check_out_revision(dir.path(), 1, kJournalOld, testing::without_link_warning_allowed(), real_file_system()).ok());
  dir.write("mine.toml", "user file");
  dir.write("README.md", "other");
}

struct States {
  std::map<std::string, std::string> old_state;
  std::map<std::string, std::string> new_state;
  std::vector<std::string> steps;
};

// The state before and after the checkout of r2, and the steps it takes.
States states() {
  States s;
  ScratchDir dir;
  set_up_old(dir);
  s.old_state = snapshot(dir);
  const UpdateStepHook record = [&s](std::string_view step) {
    s.steps.emplace_back(step);
    return StepAction::Go;
  };
  EXPECT_TRUE(check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system(),
                                 std::nullopt, record)
                  .ok());
  s.new_state = snapshot(dir);
  return s;
}

UpdateStepHook act_at(const std::string& at, StepAction action) {
  return [at, action](std::string_view step) { return step == at ? action : StepAction::Go; };
}

TEST(WorkingCopyUpdateTest, TheStepsOfACheckout) {
  const States s = states();
  std::vector<std::string> moves;
  std::copy_if(s.steps.begin(), s.steps.end(), std::back_inserter(moves),
               [](const std::string& step) { return !step.starts_with("sync "); });
  const std::vector<std::string> expected = {"stage",
                                             "stage files",
                                             "stage base",
                                             "stage base.json",
                                             "journal",
                                             "remove layers/gone/b.toml",
                                             "switch layers/gone/b.toml",
                                             "write layers/a.toml",
                                             "switch layers/a.toml",
                                             "exchanged layers/a.toml",
                                             "write routes/c.toml",
                                             "switch routes/c.toml",
                                             "exchanged routes/c.toml",
                                             "write routes/deep/d.toml",
                                             "switch routes/deep/d.toml",
                                             "base",
                                             "base.json",
                                             "finish",
                                             "look again",
                                             "clean",
                                             "release layers/a.toml",
                                             "read released layers/a.toml",
                                             "release routes/c.toml",
                                             "read released routes/c.toml",
                                             "release layers/gone/b.toml",
                                             "read released layers/gone/b.toml",
                                             "remove stage"};
  EXPECT_EQ(moves, expected);
  EXPECT_EQ(s.new_state.at("layers/a.toml"), "a2");
  EXPECT_EQ(s.new_state.at("mine.toml"), "user file");
  EXPECT_EQ(s.new_state.at(".glimmerwick/base/routes/deep/d.toml"), "d2");
  EXPECT_EQ(s.new_state.at(".glimmerwick/base.json"), "{\n  \"revision\": 2\n}\n");
  EXPECT_EQ(s.new_state.count("layers/gone/b.toml"), 0u);
}

// Only what the update wrote is synced, and before the journal names it:
// each staged file, then the directories holding them, the staging
// directory and its entry in `.glimmerwick`. After the switch, the
// directories of the targets before the journal goes.
TEST(WorkingCopyUpdateTest, WhatIsSyncedAndWhen) {
  const States s = states();
  const auto at = [&](const std::string& step) {
    const auto it = std::find(s.steps.begin(), s.steps.end(), step);
    EXPECT_NE(it, s.steps.end()) << step;
    return it - s.steps.begin();
  };
  const auto journal = at("journal");
  const std::vector<std::string> staged = {"sync staged files/layers/a.toml", "sync staged files/routes/c.toml",
                                           "sync staged files/routes/deep/d.toml", "sync staged base/layers/a.toml",
                                           "sync staged base.json"};
  for (const std::string& file : staged) {
    EXPECT_LT(at(file), at("sync staged files/routes/deep")) << file;
    EXPECT_LT(at(file), at("sync staged .")) << file;
  }
  EXPECT_LT(at("sync staged files/routes/deep"), at("sync staged files/routes"));
  EXPECT_LT(at("sync staged files"), at("sync staged ."));
  EXPECT_LT(at("sync staged ."), at("sync .glimmerwick"));
  EXPECT_LT(at("sync .glimmerwick"), journal);
  const std::vector<std::string> switched = {"sync switched layers/gone", "sync switched layers",
                                             "sync switched routes/deep", "sync switched routes",
                                             "sync switched .",           "sync switched .glimmerwick"};
  for (const std::string& dir : switched) {
    EXPECT_GT(at(dir), at("base.json")) << dir;
    EXPECT_LT(at(dir), at("clean")) << dir;
  }
  // Nothing outside the working copy, and nothing of it the update did not touch.
  for (const std::string& step : s.steps) EXPECT_EQ(step.find(".."), std::string::npos) << step;
  EXPECT_EQ(std::count(s.steps.begin(), s.steps.end(), "sync mine.toml"), 0);
}

// A kill at any step leaves a state that the next command settles into the
// old one (before the journal) or the new one (after it), with nothing left
// over; the user's own files are never touched.
TEST(WorkingCopyUpdateTest, AKillAtAnyStepSettlesIntoOldOrNew) {
  const States s = states();
  const auto journal = std::find(s.steps.begin(), s.steps.end(), "journal");
  ASSERT_NE(journal, s.steps.end());
  for (auto step = s.steps.begin(); step != s.steps.end(); ++step) {
    ScratchDir dir;
    set_up_old(dir);
    auto stopped = check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system(),
                                      std::nullopt, act_at(*step, StepAction::Stop));
    ASSERT_FALSE(stopped.ok()) << *step;
    EXPECT_EQ(stopped.error().to_string(), "stopped before " + *step);
    EXPECT_EQ(needs_settling(dir.path(), real_file_system()), *step != "stage") << *step;
    auto note = settle_working_copy(dir.path(), real_file_system());
    ASSERT_TRUE(note.ok()) << *step << ": " << note.error().to_string();
    const bool switched = step > journal;
    EXPECT_EQ(snapshot(dir), switched ? s.new_state : s.old_state) << *step;
    // Only a journal still there is completed, with a note.
    const bool journal_gone = step > std::find(s.steps.begin(), s.steps.end(), "look again");
    EXPECT_EQ(!note->empty(), switched && !journal_gone) << *step;
    EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << *step;
  }
}

// A failure (a full disk) before the switch leaves the old state with no
// staging left, at once; one after the journal leaves the switch for the
// next command.
TEST(WorkingCopyUpdateTest, AFailureBeforeTheJournalLeavesTheOldState) {
  const States s = states();
  for (const std::string& step : s.steps) {
    ScratchDir dir;
    set_up_old(dir);
    auto failed = check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system(),
                                     std::nullopt, act_at(step, StepAction::Fail));
    ASSERT_FALSE(failed.ok()) << step;
    const bool before_journal =
        std::find(s.steps.begin(), s.steps.end(), "journal") >= std::find(s.steps.begin(), s.steps.end(), step);
    if (before_journal) {
      EXPECT_EQ(snapshot(dir), s.old_state) << step;
      EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << step;
      continue;
    }
    // Only a journal left behind makes the update half done; a journal set
    // aside, a release left to do. Once that is gone too, as the stage is
    // removed, the update is made and the stage a leftover: the failure is
    // all there is to say.
    const std::string error = failed.error().to_string();
    EXPECT_EQ(error.find("is half done") != std::string::npos, has_update_journal(dir.path(), real_file_system()))
        << step;
    EXPECT_EQ(error.find("still in its staging directory") != std::string::npos,
              !has_update_journal(dir.path(), real_file_system()) && needs_settling(dir.path(), real_file_system()) &&
                  step != "remove stage")
        << step;
    ASSERT_TRUE(settle_working_copy(dir.path(), real_file_system()).ok()) << step;
    EXPECT_EQ(snapshot(dir), s.new_state) << step;
  }
}

// Where the file system can neither link files nor rename one without
// replacing another, the switch puts each new file in with a rename that
// looks first, which a save at that very moment can slip under: it says so
// once, whoever makes the switch; where links are made, it says nothing,
// with the exchange or without it.
TEST(WorkingCopyUpdateTest, ASwitchWithoutLinksSaysSoOnce) {
  for (const PlayedKind& row : testing::file_system_kinds()) {
    const bool warned = row.kind == FileSystemKind::NoExchangeNoLink;
    ScratchDir dir;
    PlayedFileSystem played(row.kind, dir / "layers");
    set_up_old(dir);
    std::vector<std::string> warnings;
    const NoteSink warn = [&warnings](const std::string& line) { warnings.push_back(line); };
    const auto pulled = check_out_revision(dir.path(), 2, kJournalNew, warn, played);
    ASSERT_TRUE(pulled.ok()) << row.name << ": " << pulled.error().to_string();
    const std::string warning =
        "warning: " + dir.path().string() +
        " is on a file system that can neither link files nor rename one without replacing another: the pull put new "
        "files in with a rename that looks first, and a file saved there at that very moment is replaced unseen; if "
        "you saved a file there while the pull ran, check that it still holds what you saved";
    EXPECT_EQ(warnings, warned ? std::vector<std::string>{warning} : std::vector<std::string>{}) << row.name;

    // The command that completes a killed one's switch says it after its note.
    ScratchDir killed;
    PlayedFileSystem played_killed(row.kind, killed / "layers");
    set_up_old(killed);
    ASSERT_FALSE(check_out_revision(killed.path(), 2, kJournalNew, testing::without_link_warning_allowed(),
                                    played_killed, std::nullopt, act_at("write layers/a.toml", StepAction::Stop))
                     .ok())
        << row.name;
    auto settled = settle_working_copy(killed.path(), played_killed);
    ASSERT_TRUE(settled.ok()) << row.name << ": " << settled.error().to_string();
    const SettledUpdates completed{{{"pull of r2", {}}}, {}};
    SettledUpdates with_warning = completed;
    with_warning.notes = {without_link_warning(killed.path(), "pull")};
    EXPECT_EQ(*settled, warned ? with_warning : completed) << row.name;
  }
}

TEST(WorkingCopyUpdateTest, SettlingCompletesOnceWithANote) {
  ScratchDir dir;
  set_up_old(dir);
  ASSERT_FALSE(check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system(),
                                  std::nullopt, act_at("write routes/c.toml", StepAction::Stop))
                   .ok());
  EXPECT_EQ(dir.read("layers/a.toml"), "a2");
  EXPECT_EQ(dir.read(".glimmerwick/base.json"), "{\n  \"revision\": 1\n}\n");
  // A second writer must not lose the switch with its journal.
  auto second = check_out_revision(dir.path(), 3, kJournalOld, testing::no_warning_expected(), real_file_system());
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().to_string(), "an interrupted update of " + dir.path().string() + " is not completed yet");

  auto settled = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(settled.ok()) << settled.error().to_string();
  EXPECT_EQ(*settled, (SettledUpdates{{{"pull of r2", {}}}, {}}));
  EXPECT_EQ(dir.read(".glimmerwick/base.json"), "{\n  \"revision\": 2\n}\n");
  auto again = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(again.ok());
  EXPECT_TRUE(again->empty());
}

// A command killed after its journal, its stage then removed (by hand, or
// by a tool that cleans hidden directories): the next command completes
// what the journal still can and drops it, since nothing is left to
// release, instead of stopping every command on a journal it cannot set
// aside.
TEST(WorkingCopyUpdateTest, AJournalWhoseStageIsGoneIsDropped) {
  const States s = states();
  const auto journal = std::find(s.steps.begin(), s.steps.end(), "journal");
  const auto set_aside = std::find(s.steps.begin(), s.steps.end(), "clean");
  ASSERT_LT(journal, set_aside);
  for (auto step = journal + 1; step != set_aside; ++step) {
    ScratchDir dir;
    set_up_old(dir);
    ASSERT_FALSE(check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system(),
                                    std::nullopt, act_at(*step, StepAction::Stop))
                     .ok())
        << *step;
    for (const auto& entry : std::filesystem::directory_iterator(dir / ".glimmerwick")) {
      if (entry.path().filename().string().starts_with(".stage-")) std::filesystem::remove_all(entry.path());
    }
    auto note = settle_working_copy(dir.path(), real_file_system());
    ASSERT_TRUE(note.ok()) << *step << ": " << note.error().to_string();
    EXPECT_FALSE(has_update_journal(dir.path(), real_file_system())) << *step;
    EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << *step;
  }
}

TEST(WorkingCopyUpdateTest, ADamagedJournalIsNotFollowed) {
  struct Case {
    std::string name;
    std::string journal;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{\"stage\""},
      {"a path out of the working copy",
       R"({"remove": ["../outside.toml"], "stage": ".stage-abc123", "what": "x", "write": []})"},
      {"a staging directory elsewhere", R"({"remove": [], "stage": "../../tmp", "what": "x", "write": []})"},
      {"no list of writes", R"({"remove": [], "stage": ".stage-abc123", "what": "x"})"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    set_up_old(dir);
    dir.write("../outside.toml", "kept");
    dir.write(".glimmerwick/journal.json", c.journal);
    auto settled = settle_working_copy(dir.path(), real_file_system());
    ASSERT_FALSE(settled.ok()) << c.name;
    EXPECT_EQ(first_line(settled.error().to_string()),
              "reading " + (dir / ".glimmerwick/journal.json").string() + ": not a journal of a working-copy update")
        << c.name;
    EXPECT_EQ(dir.read("../outside.toml"), "kept") << c.name;
    std::filesystem::remove(dir / "../outside.toml");
  }
}

// A journal written by an earlier version, which does not say what the
// targets held, is completed as it was then.
TEST(WorkingCopyUpdateTest, AJournalOfAnEarlierVersionIsCompleted) {
  const States s = states();
  ScratchDir dir;
  set_up_old(dir);
  ASSERT_FALSE(check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system(),
                                  std::nullopt, act_at("write layers/a.toml", StepAction::Stop))
                   .ok());
  auto journal = parse_update_journal(dir.read(kJournalRelative));
  ASSERT_TRUE(journal.ok()) << journal.error().to_string();
  EXPECT_EQ(journal->running, "pull");
  EXPECT_EQ(journal->expected.size(), 4u);
  journal->expected.clear();
  journal->running.clear();
  const std::string earlier = update_journal_text(*journal);
  ASSERT_EQ(earlier.find("expect"), std::string::npos);
  dir.write(kJournalRelative, earlier);
  auto settled = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(settled.ok()) << settled.error().to_string();
  EXPECT_EQ(*settled, (SettledUpdates{{{"pull of r2", {}}}, {}}));
  EXPECT_EQ(snapshot(dir), s.new_state);
}

TEST(WorkingCopyUpdateTest, SettlingRemovesWhatKilledWritersLeftAndNothingElse) {
  ScratchDir dir;
  set_up_old(dir);
  const std::vector<std::string> leftovers = {
      ".glimmerwick/.stage-abc123/files/layers/a.toml", ".glimmerwick/.base-Qw3rTy/layers/a.toml",
      ".glimmerwick/.base-old-Qw3rTy/base/layers/a.toml", ".glimmerwick/.base.json.abcdefghij12.tmp",
      ".glimmerwick/.journal.json.0123456789ab.tmp"};
  const std::vector<std::string> kept = {".glimmerwick/notes.txt", ".glimmerwick/.stage-toolong1/x",
                                         ".glimmerwick/.base.json.ABCDEFGHIJ12.tmp", ".glimmerwick/.base.json.tmp",
                                         "layers/.a.toml.abcdefghij12.tmp"};
  EXPECT_FALSE(needs_settling(dir.path(), real_file_system()));
  for (const auto& path : leftovers) dir.write(path, "left");
  for (const auto& path : kept) dir.write(path, "kept");
  EXPECT_TRUE(needs_settling(dir.path(), real_file_system()));
  auto settled = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(settled.ok()) << settled.error().to_string();
  EXPECT_TRUE(settled->empty());
  EXPECT_FALSE(needs_settling(dir.path(), real_file_system()));
  for (const auto& path : leftovers) EXPECT_FALSE(dir.exists(path)) << path;
  for (const auto& path : kept) EXPECT_EQ(dir.read(path), "kept") << path;
}

// The leftovers of an earlier version's writer beside a file the update
// writes go with the write; those of other files stay.
TEST(WorkingCopyUpdateTest, AWriteRemovesTheLeftoversOfItsOwnTarget) {
  ScratchDir dir;
  set_up_old(dir);
  dir.write("layers/.a.toml.abcdefghij12.tmp", "secret");
  dir.write("routes/.other.toml.abcdefghij12.tmp", "other");
  ASSERT_TRUE(check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system()).ok());
  EXPECT_FALSE(dir.exists("layers/.a.toml.abcdefghij12.tmp"));
  EXPECT_EQ(dir.read("routes/.other.toml.abcdefghij12.tmp"), "other");
}

TEST(WorkingCopyUpdateTest, TargetsThatCannotBeReplacedAreRefusedFirst) {
  struct Case {
    std::string name;
    std::string directory;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"a directory where a file goes", "routes/deep/d.toml", "routes/deep/d.toml is not a regular file"},
      {"a file where a directory goes", "", "routes/deep is not a directory"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    set_up_old(dir);
    if (c.directory.empty()) {
      dir.write("routes/deep", "a file");
    } else {
      std::filesystem::create_directories(dir / c.directory);
    }
    const auto before = snapshot(dir);
    auto refused = check_out_revision(dir.path(), 2, kJournalNew, testing::no_warning_expected(), real_file_system());
    ASSERT_FALSE(refused.ok()) << c.name;
    EXPECT_EQ(refused.error().to_string(), (dir / "").string() + c.err) << c.name;
    EXPECT_EQ(snapshot(dir), before) << c.name;
  }
}

// A refresh of the record of unchanged files, killed after its journal, is
// completed by the next command without a word: no operator asked for it.
// A directory at the record's place is replaced on the way.
TEST(WorkingCopyUpdateTest, ARefreshOfTheRecordIsCompletedWithoutANote) {
  WorkingCopyUpdate refresh{kCleanFilesRefresh, SaveGuard::replaced_by_request()};
  refresh.clean_files = CleanFilesWrite{"record\n", "untrusted\n"};
  std::vector<std::string> steps;
  {
    ScratchDir dir;
    set_up_old(dir);
    ASSERT_TRUE(apply_working_copy_update(dir.path(), refresh, testing::no_warning_expected(), real_file_system(),
                                          [&](std::string_view step) {
                                            steps.emplace_back(step);
                                            return StepAction::Go;
                                          })
                    .ok());
  }
  const auto journal = std::find(steps.begin(), steps.end(), "journal");
  ASSERT_NE(journal, steps.end());
  for (auto step = journal + 1; step != steps.end(); ++step) {
    for (const bool directory_there : {false, true}) {
      ScratchDir dir;
      set_up_old(dir);
      if (directory_there) dir.write(std::string(kCleanFilesRelative) + "/inside", "x");
      ASSERT_FALSE(apply_working_copy_update(dir.path(), refresh, testing::no_warning_expected(), real_file_system(),
                                             act_at(*step, StepAction::Stop))
                       .ok())
          << *step;
      auto note = settle_working_copy(dir.path(), real_file_system());
      ASSERT_TRUE(note.ok()) << *step << " " << directory_there << ": " << note.error().to_string();
      EXPECT_TRUE(note->empty()) << *step;
      EXPECT_EQ(dir.read(kCleanFilesRelative), "record\n") << *step << " " << directory_there;
    }
  }
  // An update that says it refreshes the record but removes a working
  // file is the operator's: its completion is told.
  WorkingCopyUpdate more = refresh;
  more.files = {{"layers/a.toml", std::nullopt}};
  ScratchDir dir;
  set_up_old(dir);
  ASSERT_FALSE(apply_working_copy_update(dir.path(), more, testing::no_warning_expected(), real_file_system(),
                                         act_at("finish", StepAction::Stop))
                   .ok());
  auto settled = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(settled.ok()) << settled.error().to_string();
  EXPECT_EQ(*settled, (SettledUpdates{{{kCleanFilesRefresh, {}}}, {}}));
}

// A journal that came with a working copy copied or unpacked from
// elsewhere is checked as a new update is: one that would move a file
// through a symbolic link is refused, naming it, and stays; nothing
// outside the working copy or in it is touched.
TEST(WorkingCopyUpdateTest, AJournalThroughALinkIsRefused) {
  const std::string stage = ".glimmerwick/.stage-abc123";
  struct Case {
    std::string name;
    // Plants the stage and the link to `outside` in the working copy.
    std::function<void(const ScratchDir& wc, const ScratchDir& outside)> plant;
    std::string journal;
    std::string link;  // the link the refusal names
  };
  const std::vector<Case> cases = {
      {"a write through a linked directory",
       [&](const ScratchDir& wc, const ScratchDir& outside) {
         wc.write(stage + "/files/linked/x.toml", "planted");
         std::filesystem::create_symlink(outside.path(), wc / "linked");
       },
       R"({"remove": ["layers/a.toml"], "stage": ".stage-abc123", "what": "x", "write": ["linked/x.toml"]})", "linked"},
      {"a removal through a linked directory",
       [&](const ScratchDir& wc, const ScratchDir& outside) {
         std::filesystem::create_directories(wc / stage);
         std::filesystem::create_symlink(outside.path(), wc / "linked");
       },
       R"({"remove": ["layers/a.toml", "linked/x.toml"], "stage": ".stage-abc123", "what": "x", "write": []})",
       "linked"},
      {"a staging directory that is a link",
       [&](const ScratchDir& wc, const ScratchDir& outside) {
         outside.write("files/layers/a.toml", "planted");
         std::filesystem::create_symlink(outside.path(), wc / stage);
       },
       R"({"remove": [], "stage": ".stage-abc123", "what": "x", "write": ["layers/a.toml"]})", stage},
      {"a staged file through a linked directory",
       [&](const ScratchDir& wc, const ScratchDir& outside) {
         std::filesystem::create_directories(wc / (stage + "/files"));
         std::filesystem::create_symlink(outside.path(), wc / (stage + "/files/layers"));
         outside.write("a.toml", "outside's own");
       },
       R"({"remove": [], "stage": ".stage-abc123", "what": "x", "write": ["layers/a.toml"]})", stage + "/files/layers"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    ScratchDir outside;
    set_up_old(dir);
    outside.write("x.toml", "outside's own");
    c.plant(dir, outside);
    dir.write(kJournalRelative, c.journal);
    const auto outside_before = snapshot(outside);
    auto settled = settle_working_copy(dir.path(), real_file_system());
    ASSERT_FALSE(settled.ok()) << c.name;
    EXPECT_EQ(first_line(settled.error().to_string()), "refusing the journal " + (dir / kJournalRelative).string() +
                                                           ": " + (dir / c.link).string() + " is a symbolic link")
        << c.name;
    EXPECT_EQ(snapshot(outside), outside_before) << c.name;
    EXPECT_EQ(dir.read("layers/a.toml"), "a1") << c.name;
    EXPECT_TRUE(needs_settling(dir.path(), real_file_system())) << c.name;
  }
}

}  // namespace
}  // namespace wick
