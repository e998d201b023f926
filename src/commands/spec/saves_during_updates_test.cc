// A file saved while `spec pull`, `rebase`, a re-import or `restore` changes the
// working copy is never lost. Saved before the update is committed, it
// stops the command with nothing written, naming the file; saved after
// that, it is kept beside its target and reported; saved after its own
// file was switched, it stays where it was saved. Each command's update
// runs with the file saved at a chosen step; then the commands end to end,
// with a file saved while the revision downloads.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/framework/kept_save_warning.h"
#include "commands/framework/settled_note.h"
#include "commands/import/shared/import_update.h"
#include "commands/import/write_imported_layers.h"
#include "commands/restore/restored_files.h"
#include "commands/status/shared/kept_saves_to_show.h"
#include "commands/testing/working_copy_scenario.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/rebase_working_copy.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/testing/failing_file_system.h"
#include "workcopy/testing/killed_writer.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/tree_snapshot.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_switch.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::FileSystemKind;
using testing::PlayedFileSystem;
using testing::PlayedKind;
using testing::ScratchDir;

// Every regular file below `dir`, by relative path, but the record of kept
// files, which the rows check by what it names.
std::map<std::string, std::string> files_below(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(dir.path()).generic_string();
    if (relative == kKeptSavesRelative) continue;
    files[relative] = dir.read(relative);
  }
  return files;
}

// The staging directories below `dir`, in `.glimmerwick` and on mounts.
std::vector<std::string> stages_below(const ScratchDir& dir) {
  std::vector<std::string> stages;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && (name.starts_with(".stage-") || name.starts_with(".glimmerwick.stage-"))) {
      stages.push_back(entry.path().lexically_relative(dir.path()).generic_string());
    }
  }
  return stages;
}

// Every command below goes from these files to the next: it writes
// layers/a.toml over its old content and layers/new.toml where none was,
// and removes layers/gone.toml and layers/old/alone.toml, whose directory
// goes with it; and at the top of the tree, beside `.glimmerwick`, writes
// top.toml and removes retired.toml.
const SpecTree kBefore{{"layers/a.toml", "a1\n"},
                       {"layers/gone.toml", "g1\n"},
                       {"layers/old/alone.toml", "o1\n"},
                       {"retired.toml", "r1\n"},
                       {"top.toml", "t1\n"}};
const SpecTree kAfter{{"layers/a.toml", "a2\n"}, {"layers/new.toml", "n2\n"}, {"top.toml", "t2\n"}};
const std::string kSaved = "saved meanwhile\n";
// The files an update replaces and removes that the rows below save to
// after a kill, or a program holds open or appends to through a
// descriptor it opened before the update.
const std::vector<std::string> kHeldFiles = {"layers/a.toml", "layers/gone.toml"};

struct Command {
  // As its messages name it.
  std::string name;
  std::function<void(const ScratchDir&)> set_up;
  // Runs the update on `fs`, its warnings to `warn`.
  std::function<Result<KeptSaves>(const ScratchDir&, const UpdateStepHook&, FileSystem&, const NoteSink&)> run;
};

const ImportSource kImportSource{"telegraf", "/hosts/web-01/telegraf.d"};

// An import of `files`, one layer each, from one source.
ImportRun import_of(const SpecTree& files) {
  std::vector<ImportedLayer> layers;
  for (const auto& [path, content] : files) layers.push_back({.source = "app.conf", .path = path, .content = content});
  return {kImportSource, import_targets_of(layers, kImportSource)};
}

void check_out_before(const ScratchDir& dir) {
  ASSERT_TRUE(
      check_out_revision(dir.path(), 1, kBefore, testing::without_link_warning_allowed(), real_file_system()).ok());
}

const std::vector<Command>& updating_commands() {
  static const std::vector<Command> all = {
      {"pull", check_out_before,
       [](const ScratchDir& dir, const UpdateStepHook& hook, FileSystem& fs,
          const NoteSink& warn) -> Result<KeptSaves> {
         WICK_ASSIGN(CheckedOut checked_out, check_out_revision(dir.path(), 2, kAfter, warn, fs, std::nullopt, hook));
         return checked_out.kept;
       }},
      {"rebase", check_out_before,
       [](const ScratchDir& dir, const UpdateStepHook& hook, FileSystem& fs,
          const NoteSink& warn) -> Result<KeptSaves> {
         WICK_ASSIGN(SpecTree base, scan_spec_tree(base_tree_dir(dir.path()), real_file_system()));
         WICK_ASSIGN(SpecTree working, scan_spec_tree(dir.path(), real_file_system()));
         WICK_ASSIGN(RebasedWorkingCopy rebased,
                     rebase_working_copy(dir.path(), base, working, kAfter, BaseInfo{2, std::nullopt}, warn, fs, hook));
         return rebased.kept;
       }},
      // An earlier import of the same source wrote the files before.
      {"import",
       [](const ScratchDir& dir) {
         ASSERT_TRUE(
             check_out_revision(dir.path(), 1, {}, testing::without_link_warning_allowed(), real_file_system()).ok());
         ASSERT_TRUE(plan_and_write_import(dir.path(), import_of(kBefore), "import", dir.path(),
                                           testing::without_link_warning_allowed(), real_file_system())
                         .ok());
       },
       [](const ScratchDir& dir, const UpdateStepHook& hook, FileSystem& fs,
          const NoteSink& warn) -> Result<KeptSaves> {
         WICK_ASSIGN(ImportWritten written,
                     plan_and_write_import(dir.path(), import_of(kAfter), "import", dir.path(), warn, fs, hook));
         return written.kept;
       }},
      // The files as a revision has them, fetched after the command looked
      // at what it replaces; the base stays.
      {"restore", check_out_before,
       [](const ScratchDir& dir, const UpdateStepHook& hook, FileSystem& fs,
          const NoteSink& warn) -> Result<KeptSaves> {
         Overlay files;
         for (const auto& [path, content] : kBefore) files.emplace(path, std::nullopt);
         for (const auto& [path, content] : kAfter) files.insert_or_assign(path, content);
         std::vector<std::string> paths;
         for (const auto& [path, content] : files) paths.push_back(path);
         WICK_ASSIGN(LookedTargets looked, expect_as_now(dir.path(), paths, real_file_system()));
         return write_restored_files(dir.path(), 2, files, std::move(looked), warn, fs, hook);
       }},
  };
  return all;
}

// Lays out in `dir` the working copy `command` starts from: a copy of one
// set up once for the command, rather than a set-up of its own, a whole
// update, for each row; and copied from what was read of it once, rather
// than read again for each row.
void start_from(const Command& command, const ScratchDir& dir) {
  struct Original {
    // Where it was set up, kept as the copies' source was.
    ScratchDir set_up;
    std::optional<testing::TreeSnapshot> read;
  };
  static std::map<std::string, std::unique_ptr<Original>> originals;
  std::unique_ptr<Original>& original = originals[command.name];
  if (!original) {
    original = std::make_unique<Original>();
    command.set_up(original->set_up);
    if (::testing::Test::HasFatalFailure()) {
      original.reset();
      return;
    }
    original->read.emplace(original->set_up.path());
  }
  original->read->lay_out(dir.path());
}

// Saves `path` once, as `step` comes, then does `then` there.
UpdateStepHook save_at(const ScratchDir& dir, const std::string& step, const std::string& path, bool& saved,
                       StepAction then = StepAction::Go) {
  return [&dir, step, path, &saved, then](std::string_view at) {
    if (at != step || saved) return StepAction::Go;
    dir.write(path, kSaved);
    saved = true;
    return then;
  };
}

// Does `action` as `step` comes; an empty `step` never comes.
UpdateStepHook act_at_step(const std::string& step, StepAction action) {
  return [step, action](std::string_view at) { return at == step ? action : StepAction::Go; };
}

// The files after an undisturbed run of `command`.
std::map<std::string, std::string> undisturbed(const Command& command) {
  ScratchDir dir;
  start_from(command, dir);
  EXPECT_TRUE(command.run(dir, {}, real_file_system(), testing::no_warning_expected()).ok()) << command.name;
  return files_below(dir);
}

// The file systems every rule below holds on: this one, and each kind
// played on it that takes a target into the stage as it switches it. A
// mount inside the working copy switches its files by a copy instead; its
// rows are those of the working copy's own tests.
std::vector<PlayedKind> file_systems() {
  std::vector<PlayedKind> kinds = testing::file_system_kinds();
  return kinds;
}

// The steps of an undisturbed run of `command` on a file system of `kind`.
std::vector<std::string> steps_of(const Command& command, FileSystemKind kind = FileSystemKind::Local) {
  ScratchDir dir;
  PlayedFileSystem played(kind, dir / "layers");
  start_from(command, dir);
  std::vector<std::string> steps;
  const UpdateStepHook record = [&steps](std::string_view step) {
    steps.emplace_back(step);
    return StepAction::Go;
  };
  EXPECT_TRUE(command.run(dir, record, played, testing::without_link_warning_allowed()).ok()) << command.name;
  return steps;
}

// `note`, from a command that completed an update, without the warning
// that a switch on a file system without links adds, which is checked
// here: there only, and once.
std::string without_link_note(std::string note, const PlayedKind& file_system, const fs::path& dir,
                              const std::string& running) {
  // Nor the warning of a file at the top of the working copy switched by a
  // copy after a look, where `.glimmerwick` is a mount of its own: there
  // only, and once.
  const std::string top = "\nwarning: " + dir.string() + "/";
  const std::string copied = " lies where no rename reaches ";
  if (const std::size_t at = note.find(top); at != std::string::npos) {
    const std::size_t end = std::min(note.find('\n', at + 1), note.size());
    const std::size_t said = note.find(copied, at);
    if (said < end && note.substr(at + top.size(), said - at - top.size()).find('/') == std::string::npos) {
      EXPECT_EQ(file_system.kind, FileSystemKind::MarkerMountedApart) << file_system.name << ": " << note;
      note.erase(at, end - at);
    }
  }
  const std::string line = "\n" + without_link_warning(dir, running);
  const std::size_t at = note.find(line);
  if (at == std::string::npos) return note;
  EXPECT_EQ(file_system.kind, FileSystemKind::NoExchangeNoLink) << file_system.name << ": " << note;
  note.erase(at, line.size());
  EXPECT_EQ(note.find(line), std::string::npos) << file_system.name << ": " << note;
  return note;
}

// What the command that settled `dir` says of it on standard error, if
// anything.
std::optional<std::string> note_of(const fs::path& dir, const SettledUpdates& settled) {
  if (settled.empty()) return std::nullopt;
  return settled_note(dir, settled);
}

enum class Outcome {
  // The command fails naming the file; nothing else changed.
  Refused,
  // The update is made; the saved file is beside its target.
  KeptBeside,
  // The update is made; the saved file is where it was saved.
  InPlace,
};

TEST(SavesDuringUpdates, ASavedFileIsNeverLost) {
  struct Row {
    std::string step;
    std::string saved;
    Outcome outcome;
  };
  // clang-format off
  const std::vector<Row> rows = {
      {"stage",                   "layers/a.toml",    Outcome::Refused},
      {"journal",                 "layers/a.toml",    Outcome::Refused},
      {"journal",                 "layers/new.toml",  Outcome::Refused},
      {"journal",                 "layers/gone.toml", Outcome::Refused},
      {"remove layers/gone.toml", "layers/gone.toml", Outcome::KeptBeside},
      {"write layers/a.toml",     "layers/a.toml",    Outcome::KeptBeside},
      {"write layers/a.toml",     "layers/new.toml",  Outcome::KeptBeside},
      {"write layers/new.toml",   "layers/new.toml",  Outcome::KeptBeside},
      {"write layers/new.toml",   "layers/a.toml",    Outcome::InPlace},
      {"finish",                  "layers/new.toml",  Outcome::InPlace},
  };
  // clang-format on
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::map<std::string, std::string> after = undisturbed(command);
      for (const Row& row : rows) {
        const std::string trace = command.name + file_system.name + ", " + row.saved + " saved at " + row.step;
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        std::map<std::string, std::string> expected = files_below(dir);
        bool saved = false;
        const Result<KeptSaves> ran =
            command.run(dir, save_at(dir, row.step, row.saved, saved), played, testing::without_link_warning_allowed());
        ASSERT_TRUE(saved) << trace;
        const std::string kept_as = row.saved + ".saved-during-" + command.name;
        switch (row.outcome) {
          case Outcome::Refused:
            ASSERT_FALSE(ran.ok()) << trace;
            EXPECT_EQ(ran.error().to_string(),
                      row.saved + " changed while the " + command.name + " ran; nothing was written; run it again")
                << trace;
            expected[row.saved] = kSaved;
            break;
          case Outcome::KeptBeside:
            ASSERT_TRUE(ran.ok()) << trace << ": " << ran.error().to_string();
            EXPECT_EQ(*ran, (KeptSaves{KeptSave{row.saved, kept_as, command.name}})) << trace;
            ASSERT_TRUE(recorded_kept_saves(dir.path(), real_file_system()).ok()) << trace;
            ASSERT_FALSE(recorded_kept_saves(dir.path(), real_file_system())->empty()) << trace;
            EXPECT_EQ(kept_saves_of_update(*recorded_kept_saves(dir.path(), real_file_system()),
                                           recorded_kept_saves(dir.path(), real_file_system())->front().stage),
                      *ran)
                << trace;
            expected = after;
            expected[kept_as] = kSaved;
            break;
          case Outcome::InPlace:
            ASSERT_TRUE(ran.ok()) << trace << ": " << ran.error().to_string();
            EXPECT_EQ(*ran, KeptSaves{}) << trace;
            expected = after;
            expected[row.saved] = kSaved;
            break;
        }
        EXPECT_EQ(files_below(dir), expected) << trace;
        EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << trace;
        // A kept file is no spec file: status, diff and submit pass it by.
        auto tree = scan_spec_tree(dir.path(), real_file_system());
        ASSERT_TRUE(tree.ok()) << trace;
        EXPECT_FALSE(tree->contains(kept_as)) << trace;
      }
    }
  }
}

// How an editor's save reaches the file.
enum class Save {
  // Written over in place.
  InPlace,
  // Written to a new file renamed over the target.
  RenameOver,
  // Appended through a descriptor opened at an earlier step.
  Append,
};

void save_as(const ScratchDir& dir, const std::string& path, Save how, int appending) {
  switch (how) {
    case Save::InPlace:
      dir.write(path, kSaved);
      return;
    case Save::RenameOver:
      dir.write(path + ".editor-tmp", kSaved);
      fs::rename(dir / (path + ".editor-tmp"), dir / path);
      return;
    case Save::Append:
      ASSERT_GE(appending, 0);
      ASSERT_EQ(::write(appending, kSaved.data(), kSaved.size()), static_cast<ssize_t>(kSaved.size()));
      return;
  }
}

// A save aimed at one step of an update: made there, by `how`; an
// appending editor opens the file at an earlier step, `opened_at`.
class SaveAtStep {
 public:
  SaveAtStep(const ScratchDir& dir, std::string path, Save how, std::string opened_at, std::string saved_at)
      : dir_(dir),
        path_(std::move(path)),
        how_(how),
        opened_at_(std::move(opened_at)),
        saved_at_(std::move(saved_at)) {}
  SaveAtStep(const SaveAtStep&) = delete;
  SaveAtStep& operator=(const SaveAtStep&) = delete;
  ~SaveAtStep() { close(); }

  // Called by the update's step hook at each step.
  void at(std::string_view step) {
    if (step == opened_at_ && appending_ < 0) {
      appending_ = ::open((dir_ / path_).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    }
    if (step == saved_at_ && !saved_) {
      save_as(dir_, path_, how_, appending_);
      saved_ = true;
    }
  }
  bool saved() const { return saved_; }
  // The editor lets its descriptor go.
  void close() {
    if (appending_ >= 0) ::close(appending_);
    appending_ = -1;
  }

 private:
  const ScratchDir& dir_;
  std::string path_;
  Save how_;
  std::string opened_at_;
  std::string saved_at_;
  int appending_ = -1;
  bool saved_ = false;
};

// A save at the very moment a target is switched: after every look the
// update makes before it, or through a descriptor the editor opened before
// the switch and writes after it. Nothing that lies at a target is
// replaced or removed unseen: the save is kept beside it, or stays where
// it was made. Where the file system cannot exchange two files, the
// target is taken away first and its new file put in after the look
// there: a save as that file goes in is kept too.
TEST(SavesDuringUpdates, ASaveAtTheSwitchItselfIsNeverLost) {
  struct Row {
    std::string name;
    std::string saved;
    Save how;
    // Where an appending editor opens the file.
    std::string opened_at;
    std::string saved_at;
    Outcome outcome;
    // What the file saved holds then, as it was plus the save.
    std::string holds;
  };
  const std::vector<Row> rows = {
      {"rewritten in place as it is switched", "layers/a.toml", Save::InPlace, "", "switch layers/a.toml",
       Outcome::KeptBeside, kSaved},
      {"renamed over as it is switched", "layers/a.toml", Save::RenameOver, "", "switch layers/a.toml",
       Outcome::KeptBeside, kSaved},
      {"made where none was as the new file goes in", "layers/new.toml", Save::RenameOver, "", "switch layers/new.toml",
       Outcome::KeptBeside, kSaved},
      {"rewritten in place as it is removed", "layers/gone.toml", Save::InPlace, "", "switch layers/gone.toml",
       Outcome::KeptBeside, kSaved},
      {"renamed over as it is removed", "layers/gone.toml", Save::RenameOver, "", "switch layers/gone.toml",
       Outcome::KeptBeside, kSaved},
      {"appended after its switch, opened before", "layers/a.toml", Save::Append, "write layers/a.toml", "finish",
       Outcome::KeptBeside, "a1\n" + kSaved},
      {"appended after its removal, opened before", "layers/gone.toml", Save::Append, "remove layers/gone.toml",
       "finish", Outcome::KeptBeside, "g1\n" + kSaved},
      {"appended at the last look, opened before", "layers/a.toml", Save::Append, "write layers/a.toml", "look again",
       Outcome::KeptBeside, "a1\n" + kSaved},
      {"appended as it goes with the stage, opened before", "layers/a.toml", Save::Append, "write layers/a.toml",
       "release layers/a.toml", Outcome::KeptBeside, "a1\n" + kSaved},
      {"appended as it goes with the stage after its removal, opened before", "layers/gone.toml", Save::Append,
       "remove layers/gone.toml", "release layers/gone.toml", Outcome::KeptBeside, "g1\n" + kSaved},
      {"appended as it goes with the stage, alone in a directory the update empties", "layers/old/alone.toml",
       Save::Append, "remove layers/old/alone.toml", "release layers/old/alone.toml", Outcome::KeptBeside,
       "o1\n" + kSaved},
      {"appended after its name is gone, opened before", "layers/a.toml", Save::Append, "write layers/a.toml",
       "read released layers/a.toml", Outcome::KeptBeside, "a1\n" + kSaved},
      {"appended to the new file, opened after its switch", "layers/a.toml", Save::Append, "finish", "look again",
       Outcome::InPlace, "a2\n" + kSaved},
      {"renamed over as its new file is put in", "layers/a.toml", Save::RenameOver, "", "put in layers/a.toml",
       Outcome::KeptBeside, kSaved},
      {"made where none was as its new file is put in", "layers/new.toml", Save::RenameOver, "",
       "put in layers/new.toml", Outcome::KeptBeside, kSaved},
      {"appended as its new file is put in, opened before", "layers/a.toml", Save::Append, "write layers/a.toml",
       "put in layers/a.toml", Outcome::KeptBeside, "a1\n" + kSaved},
  };
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::map<std::string, std::string> after = undisturbed(command);
      const std::vector<std::string> steps = steps_of(command, file_system.kind);
      for (const Row& row : rows) {
        // The exchange puts the new file in as it takes the target away,
        // in one step: where the file system exchanges, there is no such
        // step.
        if (row.saved_at.starts_with("put in ") && std::find(steps.begin(), steps.end(), row.saved_at) == steps.end()) {
          continue;
        }
        const std::string trace = command.name + file_system.name + ", " + row.saved + " " + row.name;
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        SaveAtStep save(dir, row.saved, row.how, row.opened_at, row.saved_at);
        const UpdateStepHook hook = [&](std::string_view at) {
          save.at(at);
          return StepAction::Go;
        };
        const Result<KeptSaves> ran = command.run(dir, hook, played, testing::notes_of_any_file_system_allowed());
        save.close();
        const bool saved = save.saved();
        EXPECT_TRUE(saved) << trace;
        ASSERT_TRUE(ran.ok()) << trace << ": " << ran.error().to_string();
        if (!saved) continue;
        // What a FUSE file system kept while the editor held it open, the
        // next command removes.
        ASSERT_TRUE(settle_working_copy(dir.path(), played).ok()) << trace;
        const std::string kept_as = row.saved + ".saved-during-" + command.name;
        std::map<std::string, std::string> expected = after;
        if (row.outcome == Outcome::KeptBeside) {
          EXPECT_EQ(*ran, (KeptSaves{KeptSave{row.saved, kept_as, command.name}})) << trace;
          expected[kept_as] = row.holds;
        } else {
          EXPECT_EQ(*ran, KeptSaves{}) << trace;
          expected[row.saved] = row.holds;
        }
        EXPECT_EQ(files_below(dir), expected) << trace;
        EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << trace;
      }
    }
  }
}

// What `command`'s switch renames, replaces or removes, as its update
// names it: each target of its steps ("write PATH", "remove PATH") that
// lies there before it, and each record or base copy in `.glimmerwick`
// that its stage holds the new one of as the journal is written.
std::vector<std::string> switched_places(const Command& command) {
  ScratchDir dir;
  start_from(command, dir);
  const std::map<std::string, std::string> before = files_below(dir);
  std::set<std::string> places;
  const UpdateStepHook record = [&](std::string_view step) {
    for (const std::string_view verb : {"write ", "remove "}) {
      if (step.starts_with(verb) && before.contains(std::string(step.substr(verb.size())))) {
        places.emplace(step.substr(verb.size()));
      }
    }
    if (step != "journal") return StepAction::Go;
    for (const std::string& stage : stages_below(dir)) {
      for (const auto& entry : fs::directory_iterator(dir / stage)) {
        const std::string in_marker = std::string(kMarkerDir) + "/" + entry.path().filename().string();
        if (fs::exists(dir / in_marker)) places.insert(in_marker);
      }
    }
    return StepAction::Go;
  };
  EXPECT_TRUE(command.run(dir, record, real_file_system(), testing::no_warning_expected()).ok()) << command.name;
  return {places.begin(), places.end()};
}

// A file mounted on its own onto one the update replaces or removes (a
// bind mount of one file, as a one-file volume or a Kubernetes `subPath`
// makes), or a directory mounted at the base copy: the kernel renames and
// removes no mount point, so a switch begun there would stop half way, and
// every later command with it. Each command stops before it writes
// anything, naming the mount point, on every kind of file system.
TEST(MountedTargets, ATargetThatIsAMountPointStopsTheCommandWithNothingWritten) {
  for (const Command& command : updating_commands()) {
    const std::vector<std::string> places = switched_places(command);
    for (const PlayedKind& file_system : file_systems()) {
      // Where the kernel tells no mount id, a bind mount of the working
      // copy's own file system is of its device, and nothing but the EBUSY
      // of the rename itself tells it. Through a FUSE view every file is of
      // the view's mount and device, a mount beneath included (README's
      // Limits say so).
      if (file_system.kind == FileSystemKind::BindMountInsideNoMountId ||
          file_system.kind == FileSystemKind::NestedMountsInsideNoMountId ||
          file_system.kind == FileSystemKind::FuseView || file_system.kind == FileSystemKind::FuseViewOverMount) {
        continue;
      }
      for (const std::string& place : places) {
        const std::string trace = command.name + file_system.name + ", " + place + " a mount point";
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        played.bind_mount_at(dir / place);
        const std::map<std::string, std::string> before = files_below(dir);
        const Result<KeptSaves> ran = command.run(dir, {}, played, testing::no_warning_expected());
        ASSERT_FALSE(ran.ok()) << trace;
        EXPECT_EQ(ran.error().to_string(),
                  (dir / place).string() +
                      " is a mount point, which cannot be replaced or removed; nothing was written; unmount it, or "
                      "mount the directory that holds it instead, then run the command again")
            << trace;
        EXPECT_EQ(files_below(dir), before) << trace;
        EXPECT_EQ(stages_below(dir), std::vector<std::string>{}) << trace;
        EXPECT_FALSE(has_update_journal(dir.path(), real_file_system())) << trace;
      }
    }
  }
}

bool has_mount(FileSystemKind kind) { return !testing::played_mount_points(kind).empty(); }

// Whether a command on `killing` and the next on `completing` find the
// same mounts: a mount of another file system, reached as FUSE or not; a
// bind mount, on a kernel that numbers it or not (one booted into another
// between the kill and the next command); or another layout of mounts
// that only its own kind plays.
bool same_mounts(FileSystemKind killing, FileSystemKind completing) {
  const auto layout = [](FileSystemKind kind) {
    switch (kind) {
      case FileSystemKind::FuseMountedInside:
        return FileSystemKind::MountInside;
      case FileSystemKind::BindMountInsideNoMountId:
        return FileSystemKind::BindMountInside;
      case FileSystemKind::NestedMountsInsideNoMountId:
        return FileSystemKind::NestedMountsInside;
      // What the view passes its calls to.
      case FileSystemKind::FuseViewOverMount:
        return FileSystemKind::MountInside;
      default:
        return kind;
    }
  };
  if (!has_mount(killing) || !has_mount(completing)) return has_mount(killing) == has_mount(completing);
  return layout(killing) == layout(completing);
}

// One call of an update failing wherever the update makes it, as a disk,
// a network file system or a FUSE server fails one (EIO): every call that
// changes the file system, by the step it follows, failed in turn, on each
// kind. The command fails, or ends as it would have; and whether it went
// on or was killed at its next step, the next command leaves the working
// copy whole, as before the update or after it, with nothing kept beside
// its target, since nobody saved, and no staging directory anywhere. Each command's row takes tens of
// seconds: ctest runs each alone, beside the others.
class SavesDuringUpdatesOfEachCommand : public ::testing::TestWithParam<std::string> {
 protected:
  const Command& command() const {
    const std::vector<Command>& all = updating_commands();
    return *std::find_if(all.begin(), all.end(), [&](const Command& command) { return command.name == GetParam(); });
  }
};

std::vector<std::string> updating_command_names() {
  std::vector<std::string> names;
  for (const Command& command : updating_commands()) names.push_back(command.name);
  return names;
}

TEST_P(SavesDuringUpdatesOfEachCommand, OneCallFailingAnywhereLeavesTheCopyWhole) {
  const Command& command = this->command();
  const std::map<std::string, std::string> after = undisturbed(command);
  for (const PlayedKind& file_system : file_systems()) {
    std::vector<testing::FileSystemCall> calls;
    // Every run of this kind starts from these files.
    std::map<std::string, std::string> before;
    {
      ScratchDir dir;
      PlayedFileSystem played(file_system.kind, dir / "layers");
      testing::FailingFileSystem recording(played, dir.path());
      start_from(command, dir);
      before = files_below(dir);
      ASSERT_TRUE(command.run(dir, recording.hook(), recording, testing::without_link_warning_allowed()).ok());
      calls = recording.changes_made();
    }
    for (const testing::FileSystemCall& call : calls) {
      for (const bool killed_next : {false, true}) {
        const std::string trace = command.name + file_system.name + ", " + call.call + " " + call.path.string() +
                                  " after " + call.step + " failing" + (killed_next ? ", then killed" : "");
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        testing::FailingFileSystem failing(played, dir.path());
        failing.fail(call, EIO);
        start_from(command, dir);
        const UpdateStepHook kill_after_failure = [&](std::string_view) {
          return killed_next && failing.failed() ? StepAction::Stop : StepAction::Go;
        };
        // Where the kernel could not be asked where a directory lies, the
        // update goes by the mounts' numbers, and says so where it then
        // copies a file across.
        const bool probe_failed = call.path.filename().string().find("probe") != std::string::npos;
        const NoteSink notes = testing::notes_of_any_file_system_allowed();
        const NoteSink warn = [&](const std::string& line) {
          if (!probe_failed || line.find(" lies where no rename reaches ") == std::string::npos) notes(line);
        };
        const Result<KeptSaves> ran = command.run(dir, failing.hook(kill_after_failure), failing, warn);
        // Every call of one run comes in the next: none is failed in vain.
        ASSERT_TRUE(failing.failed()) << trace;
        if (ran.ok()) EXPECT_EQ(*ran, KeptSaves{}) << trace;
        auto settled = settle_working_copy(dir.path(), played);
        ASSERT_TRUE(settled.ok()) << trace << ": " << settled.error().to_string();
        EXPECT_TRUE(settled->completed.empty() || settled->completed.front().kept.empty()) << trace;
        const std::map<std::string, std::string> now = files_below(dir);
        if (ran.ok()) {
          EXPECT_EQ(now, after) << trace;
        } else {
          EXPECT_TRUE(now == before || now == after) << trace << (ran.ok() ? "" : ": " + ran.error().to_string());
        }
        EXPECT_FALSE(needs_settling(dir.path(), played)) << trace;
        // Nor a staging directory on a mount, which holds no file but
        // would stay for good once nothing records it.
        EXPECT_EQ(stages_below(dir), std::vector<std::string>{}) << trace;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Alone, SavesDuringUpdatesOfEachCommand, ::testing::ValuesIn(updating_command_names()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// A command killed at a step after its journal on one kind of file system,
// and completed by the next command on another.
struct KillAndCompletion {
  const Command& command;
  // The files after an undisturbed run of the command.
  const std::map<std::string, std::string>& after;
  const ScratchDir& dir;
  FileSystem& killer;
  FileSystem& completer;
  const std::string& step;
  // The steps the killed command passed before it.
  std::vector<std::string> passed;
  std::string trace;
  // The journal, while it stands, lists no mount, as a command writes it
  // that could not tell the mount.
  bool mounts_unlisted = false;

  Result<SettledUpdates> complete() const {
    if (mounts_unlisted && has_update_journal(dir.path(), completer)) {
      Result<UpdateJournal> journal = read_update_journal(dir.path(), completer);
      EXPECT_TRUE(journal.ok()) << trace;
      if (journal) {
        journal->mounts.clear();
        EXPECT_TRUE(write_update_journal(dir.path(), *journal, completer).ok()) << trace;
      }
    }
    return settle_working_copy(dir.path(), completer);
  }
};

// Whether a command on `completing` is one that may complete an update
// killed on `killing`: the same working copy reached the same way or
// another. A mount is seen by both or by neither, at the same place, and
// `.glimmerwick` on a mount of its own is reached one way only. A FUSE
// view, whose updates are FUSE's, pairs with the directory beneath it and
// with FUSE, each way round: its other pairs are FUSE's. A view over a
// mount pairs with itself and with the directory beneath, mount and all.
bool completes_after(FileSystemKind killing, FileSystemKind completing) {
  if (!same_mounts(killing, completing)) return false;
  if (killing == FileSystemKind::FuseViewOverMount || completing == FileSystemKind::FuseViewOverMount) {
    const FileSystemKind other = killing == FileSystemKind::FuseViewOverMount ? completing : killing;
    return other == FileSystemKind::FuseViewOverMount || other == FileSystemKind::MountInside;
  }
  if (killing != FileSystemKind::FuseView && completing != FileSystemKind::FuseView) return true;
  const FileSystemKind other = killing == FileSystemKind::FuseView ? completing : killing;
  return other == FileSystemKind::FuseView || other == FileSystemKind::Local || other == FileSystemKind::Fuse;
}

// Runs `body` for each updating command, each step after its journal on
// each kind that takes files into the stage, and each kind the next
// command completes it on, in a working copy set up for the command. The
// mounts inside the working copy are the same for the killed command and
// the next: a kill where none is seen renames and links across one, which
// no file system lets a command do, and a listed mount that is gone stops
// the completion (MountsGoneAfterAKill below). Where one is, the kill is
// completed as its journal lists it, and as a command's that could not
// tell it.
void for_each_kill_and_completion(const std::function<void(const KillAndCompletion&)>& body) {
  for (const Command& command : updating_commands()) {
    const std::map<std::string, std::string> after = undisturbed(command);
    for (const PlayedKind& killing : file_systems()) {
      const std::vector<std::string> steps = steps_of(command, killing.kind);
      const auto journal = std::find(steps.begin(), steps.end(), "journal");
      ASSERT_NE(journal, steps.end()) << command.name;
      for (const PlayedKind& completing : testing::file_system_kinds()) {
        if (!completes_after(killing.kind, completing.kind)) continue;
        for (const bool unlisted : {false, true}) {
          if (unlisted && !has_mount(killing.kind)) continue;
          for (auto step = journal + 1; step != steps.end(); ++step) {
            ScratchDir dir;
            PlayedFileSystem killer(killing.kind, dir / "layers");
            PlayedFileSystem completer(completing.kind, dir / "layers");
            start_from(command, dir);
            body(KillAndCompletion{command, after, dir, killer, completer, *step,
                                   std::vector<std::string>(steps.begin(), step),
                                   command.name + " killed" + killing.name + " at " + *step + ", completed" +
                                       completing.name + (unlisted ? " from a journal listing no mount" : ""),
                                   unlisted});
          }
        }
      }
    }
  }
}

// A file whose name was already gone when what was appended to it was
// found is kept by a copy of its bytes, with the mode the file had.
TEST(SavesDuringUpdates, AFileKeptAtItsReleaseKeepsItsMode) {
  for (const mode_t mode : {0640, 0600, 0755}) {
    ScratchDir dir;
    check_out_before(dir);
    ASSERT_EQ(::chmod((dir / "layers/a.toml").c_str(), mode), 0);
    SaveAtStep save(dir, "layers/a.toml", Save::Append, "write layers/a.toml", "read released layers/a.toml");
    const UpdateStepHook hook = [&](std::string_view at) {
      save.at(at);
      return StepAction::Go;
    };
    const Result<CheckedOut> pulled = check_out_revision(dir.path(), 2, kAfter, testing::no_warning_expected(),
                                                         real_file_system(), std::nullopt, hook);
    save.close();
    ASSERT_TRUE(pulled.ok()) << pulled.error().to_string();
    ASSERT_TRUE(save.saved());
    struct stat st;
    ASSERT_EQ(::lstat((dir / "layers/a.toml.saved-during-pull").c_str(), &st), 0) << mode;
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

// A target keeps its permission bits through the update on every kind of
// file system, its new file carried to a mount inside the working copy
// included.
// Wherever the switch reaches a target by no rename from a stage (a file
// at the top of a working copy whose `.glimmerwick` is a mount of its own;
// no other kind played), it is switched by a copy or a removal after a
// look, which the command says once, naming the first such file; on every
// other kind, a mount beneath a FUSE view included, it makes none.
TEST(SavesDuringUpdates, ACopyAfterALookIsSaidWhereverTheSwitchMakesOne) {
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::string trace = command.name + file_system.name;
      ScratchDir dir;
      PlayedFileSystem played(file_system.kind, dir / "layers");
      start_from(command, dir);
      std::vector<std::string> copied;
      const NoteSink warn = [&copied](const std::string& line) {
        if (line.find(" lies where no rename reaches ") != std::string::npos) copied.push_back(line);
      };
      const Result<KeptSaves> ran = command.run(dir, {}, played, warn);
      ASSERT_TRUE(ran.ok()) << trace << ": " << ran.error().to_string();
      if (file_system.kind == FileSystemKind::MarkerMountedApart) {
        EXPECT_EQ(copied, std::vector<std::string>{copied_across_warning(dir.path(), "retired.toml", command.name)})
            << trace;
      } else {
        EXPECT_EQ(copied, std::vector<std::string>{}) << trace;
      }
    }
  }
}

TEST(SavesDuringUpdates, ATargetKeepsItsModeOnEveryFileSystem) {
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::string trace = command.name + file_system.name;
      ScratchDir dir;
      PlayedFileSystem played(file_system.kind, dir / "layers");
      start_from(command, dir);
      ASSERT_EQ(::chmod((dir / "layers/a.toml").c_str(), 0600), 0) << trace;
      const Result<KeptSaves> ran = command.run(dir, {}, played, testing::without_link_warning_allowed());
      ASSERT_TRUE(ran.ok()) << trace << ": " << ran.error().to_string();
      struct stat st;
      ASSERT_EQ(::lstat((dir / "layers/a.toml").c_str(), &st), 0) << trace;
      EXPECT_EQ(st.st_mode & 07777, 0600u) << trace;
      EXPECT_EQ(dir.read("layers/a.toml"), "a2\n") << trace;
    }
  }
}

// Whatever way the command that completes an update switches, a file saved
// at a target after the kill is never lost, and nothing is kept that was
// not saved: the save stays where it was made where its target's switch
// was made, and is kept beside it otherwise, the target getting the
// update's file.
TEST(SavesDuringUpdates, ASaveAfterAKillIsKeptWhateverWayCompletes) {
  for_each_kill_and_completion([&](const KillAndCompletion& at) {
    const UpdateStepHook hook = [&](std::string_view step) {
      if (step != at.step) return StepAction::Go;
      for (const std::string& path : kHeldFiles) save_as(at.dir, path, Save::RenameOver, -1);
      return StepAction::Stop;
    };
    ASSERT_FALSE(at.command.run(at.dir, hook, at.killer, testing::without_link_warning_allowed()).ok()) << at.trace;
    auto note = at.complete();
    EXPECT_TRUE(note.ok()) << at.trace << ": " << note.error().to_string();
    std::map<std::string, std::string> found = files_below(at.dir);
    std::map<std::string, std::string> expected = at.after;
    for (const std::string& path : kHeldFiles) {
      const std::string kept_as = path + ".saved-during-" + at.command.name;
      const bool in_place = found.count(path) != 0 && found.at(path) == kSaved;
      EXPECT_EQ(found.count(kept_as) != 0 && found.at(kept_as) == kSaved, !in_place) << at.trace << ", " << path;
      EXPECT_EQ(found.count(kept_as) != 0, !in_place) << at.trace << ", " << path;
      found.erase(kept_as);
      if (in_place) found.erase(path);
      if (!found.contains(path)) expected.erase(path);
    }
    EXPECT_EQ(found, expected) << at.trace;
    EXPECT_FALSE(needs_settling(at.dir.path(), at.completer)) << at.trace;
  });
}

// A target whose name leaves no room for the kept file's suffix: the save
// is kept under the name cut short, and the update completes, leaving no
// journal that every later command would fail to complete.
TEST(SavesDuringUpdates, ATargetOfALongNameKeepsItsSave) {
  const std::string target = "layers/" + std::string(245, 'a') + ".toml";
  ScratchDir dir;
  ASSERT_TRUE(
      check_out_revision(dir.path(), 1, {{target, "a1\n"}}, testing::no_warning_expected(), real_file_system()).ok());
  bool saved = false;
  const Result<CheckedOut> pulled =
      check_out_revision(dir.path(), 2, {{target, "a2\n"}}, testing::no_warning_expected(), real_file_system(),
                         std::nullopt, save_at(dir, "write " + target, target, saved));
  ASSERT_TRUE(saved);
  ASSERT_TRUE(pulled.ok()) << pulled.error().to_string();
  const KeptSaves& kept = pulled->kept;
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(dir.read(kept[0].kept_as), kSaved);
  EXPECT_EQ(dir.read(target), "a2\n");
  EXPECT_FALSE(needs_settling(dir.path(), real_file_system()));
}

// A writer killed after its journal leaves the switch to the next command,
// which checks each target the switch has not reached yet as the writer
// would have.
TEST(SavesDuringUpdates, SettlingKeepsWhatWasSavedBeforeTheKill) {
  struct Row {
    std::string name;
    std::string stop;
    std::string saved;
    // The saved file is kept beside its target, with a warning after the
    // note; otherwise it stays in place, unless `staged_copy`.
    bool kept;
    // Instead of a save, the staged file's bytes are copied over the
    // target, as a copy across file systems leaves it when killed before
    // it removed the staged file: the switch, not a save.
    bool staged_copy = false;
  };
  const std::vector<Row> rows = {
      {"a file not switched yet", "write layers/a.toml", "layers/a.toml", true},
      {"a file to remove", "remove layers/gone.toml", "layers/gone.toml", true},
      {"a file switched already", "write layers/new.toml", "layers/a.toml", false},
      {"a target holding its staged bytes", "write layers/new.toml", "layers/new.toml", false, true},
  };
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::map<std::string, std::string> after = undisturbed(command);
      for (const Row& row : rows) {
        const std::string trace = command.name + file_system.name + ", " + row.name;
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        bool saved = false;
        const UpdateStepHook hook = [&](std::string_view at) {
          if (at != row.stop) return StepAction::Go;
          if (!row.staged_copy) {
            dir.write(row.saved, kSaved);
          } else {
            for (const auto& entry : fs::directory_iterator(dir / kMarkerDir)) {
              const fs::path staged = entry.path() / "files" / row.saved;
              if (fs::exists(staged)) fs::copy_file(staged, dir / row.saved);
            }
          }
          saved = true;
          return StepAction::Stop;
        };
        ASSERT_FALSE(command.run(dir, hook, played, testing::without_link_warning_allowed()).ok()) << trace;
        ASSERT_TRUE(saved) << trace;
        auto settled = settle_working_copy(dir.path(), played);
        ASSERT_TRUE(settled.ok()) << trace << ": " << settled.error().to_string();
        std::optional<std::string> note = note_of(dir.path(), *settled);
        if (note) *note = without_link_note(*note, file_system, dir.path(), command.name);
        ASSERT_TRUE(note.has_value()) << trace;
        const std::string kept_as = row.saved + ".saved-during-" + command.name;
        std::map<std::string, std::string> expected = after;
        if (row.kept) {
          expected[kept_as] = kSaved;
          EXPECT_TRUE(note->ends_with("\nwarning: " + row.saved + " changed while the " + command.name +
                                      " ran: the changed file is kept as " + kept_as))
              << trace << ": " << *note;
        } else {
          if (!row.staged_copy) expected[row.saved] = kSaved;
          EXPECT_EQ(note->find('\n'), std::string::npos) << trace << ": " << *note;
        }
        EXPECT_EQ(files_below(dir), expected) << trace;
      }
    }
  }
}

// A file kept beside its target, then the switch killed or failing on a
// later file: the kept file was recorded as it was moved, so the failing
// command names it, the command that completes the update names it, and
// it stays listed until removed.
TEST(SavesDuringUpdates, AKeptFileIsNamedAfterAKillOrAFailure) {
  for (const Command& command : updating_commands()) {
    for (const StepAction then : {StepAction::Stop, StepAction::Fail}) {
      const std::string trace = command.name + (then == StepAction::Stop ? ", killed" : ", failing");
      ScratchDir dir;
      start_from(command, dir);
      bool saved = false;
      const UpdateStepHook save = save_at(dir, "write layers/a.toml", "layers/a.toml", saved);
      const UpdateStepHook hook = [&](std::string_view at) {
        if (at == "write layers/new.toml") return then;
        return save(at);
      };
      const Result<KeptSaves> ran = command.run(dir, hook, real_file_system(), testing::no_warning_expected());
      ASSERT_TRUE(saved) << trace;
      ASSERT_FALSE(ran.ok()) << trace;
      const KeptSave kept{"layers/a.toml", "layers/a.toml.saved-during-" + command.name, command.name};
      const std::string warning = "\n" + kept_save_warning(kept);
      // Named with the failure as every command gives it (the dispatcher's).
      if (then == StepAction::Fail) {
        EXPECT_TRUE(with_kept_saves_named(ran.error()).to_string().ends_with(warning)) << trace;
      }
      EXPECT_EQ(dir.read(kept.kept_as), kSaved) << trace;

      auto settled = settle_working_copy(dir.path(), real_file_system());
      ASSERT_TRUE(settled.ok()) << trace << ": " << settled.error().to_string();
      std::optional<std::string> note = note_of(dir.path(), *settled);
      ASSERT_TRUE(note.has_value()) << trace;
      EXPECT_TRUE(note->ends_with(warning)) << trace << ": " << *note;
      auto listed = recorded_kept_saves(dir.path(), real_file_system());
      ASSERT_TRUE(listed.ok()) << trace;
      ASSERT_EQ(listed->size(), 1u) << trace;
      EXPECT_EQ(listed->front().save, kept) << trace;
      fs::remove(dir / kept.kept_as);
      EXPECT_TRUE(recorded_kept_saves(dir.path(), real_file_system())->empty()) << trace;
    }
  }
}

// Editors that opened each of `paths` before an update and append to them
// at `step`, where the update is killed.
class AppendsBeforeAKill {
 public:
  AppendsBeforeAKill(const fs::path& dir, const std::vector<std::string>& paths, std::string step)
      : step_(std::move(step)) {
    for (const std::string& path : paths) {
      appending_.push_back(::open((dir / path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    }
  }
  AppendsBeforeAKill(const AppendsBeforeAKill&) = delete;
  AppendsBeforeAKill& operator=(const AppendsBeforeAKill&) = delete;
  ~AppendsBeforeAKill() { close(); }

  UpdateStepHook hook() {
    return [this](std::string_view at) {
      if (at != step_) return StepAction::Go;
      for (int fd : appending_) EXPECT_EQ(::write(fd, kSaved.data(), kSaved.size()), ssize_t(kSaved.size()));
      return StepAction::Stop;
    };
  }
  // The editors let their descriptors go.
  void close() {
    for (int fd : appending_) ::close(fd);
    appending_.clear();
  }

 private:
  std::string step_;
  std::vector<int> appending_;
};

// Runs `command` in `dir` on `played`, killed at `step`, each file it
// replaces and removes appended to just before the kill through a
// descriptor an editor opened before the command and lets go of then.
void kill_appending(const Command& command, const ScratchDir& dir, FileSystem& played, const std::string& step) {
  AppendsBeforeAKill appends(dir.path(), kHeldFiles, step);
  ASSERT_FALSE(command.run(dir, appends.hook(), played, testing::without_link_warning_allowed()).ok())
      << command.name << " " << step;
}

// A command killed once its switch is made, at any step before every file
// it took away has had its last look: an append through a descriptor
// opened before the command, written just before the kill, is kept beside
// its target by the next command, which names it. Only a file whose
// release had begun, its name gone, takes with it what was written into it
// after its look.
TEST(SavesDuringUpdates, AnAppendBeforeAKillAfterTheSwitchIsKept) {
  const std::vector<std::string> appended = {"layers/a.toml", "layers/gone.toml"};
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::vector<std::string> steps = steps_of(command, file_system.kind);
      const std::map<std::string, std::string> after = undisturbed(command);
      // The journal is set aside just after the last look.
      const auto last_look = std::find(steps.begin(), steps.end(), "look again");
      ASSERT_NE(last_look, steps.end()) << command.name;
      for (auto step = last_look + 1; step != steps.end(); ++step) {
        const std::string trace = command.name + file_system.name + ", killed at " + *step;
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        AppendsBeforeAKill appends(dir.path(), appended, *step);
        // The descriptors held open leave a stage on FUSE where the kill
        // comes once it is removed.
        const Result<KeptSaves> ran =
            command.run(dir, appends.hook(), played, testing::notes_of_any_file_system_allowed());
        appends.close();
        ASSERT_FALSE(ran.ok()) << trace;
        auto settled = settle_working_copy(dir.path(), played);
        ASSERT_TRUE(settled.ok()) << trace << ": " << settled.error().to_string();
        std::optional<std::string> note = note_of(dir.path(), *settled);
        if (note) *note = without_link_note(*note, file_system, dir.path(), command.name);
        std::map<std::string, std::string> expected = after;
        KeptSaves kept;
        for (const std::string& path : appended) {
          if (std::find(steps.begin(), step, "release " + path) != step) continue;
          kept.push_back(KeptSave{path, path + ".saved-during-" + command.name, command.name});
          expected[kept.back().kept_as] = kBefore.at(path) + kSaved;
        }
        EXPECT_EQ(files_below(dir), expected) << trace;
        EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << trace;
        auto listed = recorded_kept_saves(dir.path(), real_file_system());
        ASSERT_TRUE(listed.ok()) << trace;
        KeptSaves recorded;
        for (const RecordedKeptSave& entry : *listed) recorded.push_back(entry.save);
        EXPECT_EQ(recorded, kept) << trace;
        EXPECT_EQ(note.has_value(), !kept.empty()) << trace;
        if (kept.empty() || !note.has_value()) continue;
        std::string warnings;
        for (const KeptSave& save : kept) warnings += "\n" + kept_save_warning(save);
        EXPECT_TRUE(note->starts_with("note: completed an interrupted ")) << trace << ": " << *note;
        EXPECT_TRUE(note->ends_with(warnings)) << trace << ": " << *note;
      }
    }
  }
}

// A kill as a changed file is kept beside its target, between the record
// that names it and its move: the record comes first, so the next command
// finds the file where the killed one left it, keeps it and names it. A
// kill later, once the switch is made, leaves the kept file to the next
// command to name too.
TEST(SavesDuringUpdates, AKillAsAFileIsKeptLeavesItNamed) {
  struct Row {
    std::string name;
    std::string saved;
    Save how;
    std::string opened_at;
    std::string saved_at;
    std::string holds;
    // The step of the kill; as the saved file is kept when empty.
    std::string killed_at = "";
  };
  const std::vector<Row> rows = {
      {"saved as it is switched", "layers/a.toml", Save::InPlace, "", "switch layers/a.toml", kSaved},
      {"saved as it is removed", "layers/gone.toml", Save::InPlace, "", "switch layers/gone.toml", kSaved},
      {"appended as it goes with the stage, opened before", "layers/a.toml", Save::Append, "write layers/a.toml",
       "release layers/a.toml", "a1\n" + kSaved},
      {"kept as it went with the stage, then the next release killed", "layers/a.toml", Save::Append,
       "write layers/a.toml", "release layers/a.toml", "a1\n" + kSaved, "release layers/gone.toml"},
  };
  for (const PlayedKind& file_system : file_systems()) {
    for (const Command& command : updating_commands()) {
      const std::map<std::string, std::string> after = undisturbed(command);
      for (const Row& row : rows) {
        const std::string trace = command.name + file_system.name + ", " + row.saved + " " + row.name;
        const std::string killed_at = row.killed_at.empty() ? "keep " + row.saved : row.killed_at;
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        SaveAtStep save(dir, row.saved, row.how, row.opened_at, row.saved_at);
        const UpdateStepHook hook = [&](std::string_view at) {
          save.at(at);
          return at == killed_at ? StepAction::Stop : StepAction::Go;
        };
        const Result<KeptSaves> ran = command.run(dir, hook, played, testing::without_link_warning_allowed());
        save.close();
        ASSERT_TRUE(save.saved()) << trace;
        ASSERT_FALSE(ran.ok()) << trace;
        EXPECT_EQ(ran.error().to_string(), "stopped before " + killed_at) << trace;
        auto settled = settle_working_copy(dir.path(), played);
        ASSERT_TRUE(settled.ok()) << trace << ": " << settled.error().to_string();
        std::optional<std::string> note = note_of(dir.path(), *settled);
        if (note) *note = without_link_note(*note, file_system, dir.path(), command.name);
        const KeptSave kept{row.saved, row.saved + ".saved-during-" + command.name, command.name};
        EXPECT_TRUE(note.value_or("").ends_with("\n" + kept_save_warning(kept))) << trace << ": " << note.value_or("");
        std::map<std::string, std::string> expected = after;
        expected[kept.kept_as] = row.holds;
        EXPECT_EQ(files_below(dir), expected) << trace;
        auto listed = recorded_kept_saves(dir.path(), real_file_system());
        ASSERT_TRUE(listed.ok()) << trace;
        KeptSaves recorded;
        for (const RecordedKeptSave& entry : *listed) recorded.push_back(entry.save);
        EXPECT_EQ(recorded, KeptSaves{kept}) << trace;
      }
    }
  }
}

std::size_t times_in(const std::string& text, const std::string& part) {
  std::size_t times = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++times;
  return times;
}

// A program that holds open the files an update replaces and removes, as
// an editor, a viewer or `tail -f` does: a FUSE file system does not remove
// them while it holds them, but renames them to hidden names, and renames
// them again at each removal. Each command, killed at any step of its own
// or not at all, ends, and the next command ends and completes it;
// nothing is lost; what cannot be removed of the stage is said once, and
// is no leftover any command completes again; once the program lets go,
// the next command removes it.
TEST(SavesDuringUpdates, FilesHeldOpenNeverStallAnUpdate) {
  const std::string left_note = " is left in place, with ";
  for (const PlayedKind& file_system : testing::file_system_kinds()) {
    for (const Command& command : updating_commands()) {
      std::vector<std::string> steps = steps_of(command, file_system.kind);
      const auto journal_at = std::find(steps.begin(), steps.end(), "journal") - steps.begin();
      ASSERT_LT(journal_at, static_cast<std::ptrdiff_t>(steps.size())) << command.name;
      // Then a run that is not killed.
      steps.emplace_back();
      const std::map<std::string, std::string> after = undisturbed(command);
      for (auto step = steps.begin(); step != steps.end(); ++step) {
        const std::string trace = command.name + file_system.name + ", killed at " + (step->empty() ? "none" : *step);
        ScratchDir dir;
        PlayedFileSystem played(file_system.kind, dir / "layers");
        start_from(command, dir);
        const std::map<std::string, std::string> before = files_below(dir);
        std::vector<int> held;
        for (const std::string& path : kHeldFiles) held.push_back(::open((dir / path).c_str(), O_RDONLY | O_CLOEXEC));
        std::string said;
        const NoteSink warn = [&said](const std::string& line) { said += line + "\n"; };
        const Result<KeptSaves> ran = command.run(dir, act_at_step(*step, StepAction::Stop), played, warn);
        EXPECT_EQ(ran.ok(), step->empty()) << trace;
        // The next command, the program still holding the files.
        auto note = settle_working_copy(dir.path(), played);
        ASSERT_TRUE(note.ok()) << trace << ": " << note.error().to_string();
        said += settled_note(dir.path(), *note);
        const bool switched = step->empty() || step - steps.begin() > journal_at;
        const bool left = (file_system.kind == FileSystemKind::Fuse || file_system.kind == FileSystemKind::FuseView ||
                           file_system.kind == FileSystemKind::FuseMountedInside ||
                           file_system.kind == FileSystemKind::FuseViewOverMount) &&
                          switched;
        EXPECT_EQ(times_in(said, left_note), left ? 1u : 0u) << trace << ": " << said;
        // And the one after it, which has nothing to complete.
        auto next = settle_working_copy(dir.path(), played);
        ASSERT_TRUE(next.ok()) << trace << ": " << next.error().to_string();
        EXPECT_TRUE(next->empty()) << trace;
        for (int fd : held) ::close(fd);
        ASSERT_TRUE(settle_working_copy(dir.path(), played).ok()) << trace;
        EXPECT_FALSE(needs_settling(dir.path(), played)) << trace;
        EXPECT_EQ(files_below(dir), switched ? after : before) << trace;
        EXPECT_EQ(stages_below(dir), std::vector<std::string>{}) << trace;
      }
    }
  }
}

// The note of a staging directory left in place, as the command that
// leaves it says it: the files left in it, not the directories, and why,
// as that file system tells: held open on FUSE, or a removal that failed.
// The next command removes what it can and says nothing more; once the
// files can go, the one after it removes the rest.
TEST(SavesDuringUpdates, AStageLeftInPlaceIsSaidOnceAsItIs) {
  struct Row {
    std::string name;
    FileSystemKind kind;
    // The removal that fails, of a file in the stage.
    std::vector<std::string> failing;
    std::string said;
    // Killed as it removed the stage: the next command says it.
    bool killed = false;
  };
  const std::string held_open =
      " file(s) in it that another program still holds open; a later wickctl command removes it once they are "
      "closed";
  const std::string not_removed =
      " file(s) in it that could not be removed; a later wickctl command removes it once they can be";
  const std::vector<Row> rows = {
      {"on FUSE, two files held open", FileSystemKind::Fuse, {}, " is left in place, with 2" + held_open},
      {"a removal failing",
       FileSystemKind::Local,
       {"old-base/layers/a.toml"},
       " is left in place, with 1" + not_removed},
      {"on FUSE, killed as it removed the stage",
       FileSystemKind::Fuse,
       {},
       " is left in place, with 2" + held_open,
       true},
  };
  const Command& command = updating_commands().front();
  for (const Row& row : rows) {
    ScratchDir dir;
    PlayedFileSystem played(row.kind, dir / "layers");
    testing::FailingFileSystem failing(played);
    start_from(command, dir);
    std::vector<int> held;
    if (row.failing.empty()) {
      for (const std::string& path : kHeldFiles) held.push_back(::open((dir / path).c_str(), O_RDONLY | O_CLOEXEC));
    }
    std::vector<std::string> said;
    const NoteSink warn = [&said](const std::string& line) { said.push_back(line); };
    // The stage's name is known once it is made: the removal of the old
    // base copy's file there then fails.
    const UpdateStepHook fail_removal = [&](std::string_view step) {
      if (step == "remove stage" && !row.failing.empty()) {
        for (const auto& entry : fs::directory_iterator(dir / kMarkerDir)) {
          if (!entry.path().filename().string().starts_with(".stage-")) continue;
          failing.fail({"remove stage", "unlink", entry.path() / row.failing.front()}, EIO);
        }
      }
      return row.killed && step == "remove stage" ? StepAction::Stop : StepAction::Go;
    };
    ASSERT_EQ(command.run(dir, failing.hook(fail_removal), failing, warn).ok(), !row.killed) << row.name;
    if (row.killed) {
      EXPECT_EQ(said, std::vector<std::string>{}) << row.name;
      auto next = settle_working_copy(dir.path(), played);
      ASSERT_TRUE(next.ok()) << row.name;
      said = next->notes;
    }
    ASSERT_EQ(said.size(), 1u) << row.name;
    const std::string prefix = "note: " + (dir / kMarkerDir / ".left-").string();
    EXPECT_TRUE(said.front().starts_with(prefix)) << row.name << ": " << said.front();
    EXPECT_TRUE(said.front().ends_with(row.said)) << row.name << ": " << said.front();
    EXPECT_EQ(said.front().size(), prefix.size() + 6 + row.said.size()) << row.name << ": " << said.front();

    auto next = settle_working_copy(dir.path(), played);
    ASSERT_TRUE(next.ok()) << row.name;
    EXPECT_TRUE(next->empty()) << row.name;
    for (int fd : held) ::close(fd);
    ASSERT_TRUE(settle_working_copy(dir.path(), played).ok()) << row.name;
    EXPECT_FALSE(needs_settling(dir.path(), played)) << row.name;
  }
}

// A command killed at any step after its journal on one kind of file
// system, each file it replaces and removes appended to just before the
// kill through a descriptor opened before it, and completed by the next
// command on another kind (the same directory reached through a FUSE mount
// and then directly, or from another kernel): whatever way the completing
// command switches, it goes on from what the stage holds, and keeps every
// append whose file still had a name.
TEST(SavesDuringUpdates, AnUpdateKilledOnOneFileSystemIsCompletedOnAnother) {
  for_each_kill_and_completion([&](const KillAndCompletion& at) {
    AppendsBeforeAKill appends(at.dir.path(), kHeldFiles, at.step);
    // The descriptors held open leave a stage on a FUSE mount where the
    // kill comes once it is removed.
    ASSERT_FALSE(at.command.run(at.dir, appends.hook(), at.killer, testing::notes_of_any_file_system_allowed()).ok())
        << at.trace;
    appends.close();
    auto note = at.complete();
    EXPECT_TRUE(note.ok()) << at.trace << ": " << note.error().to_string();
    std::map<std::string, std::string> expected = at.after;
    for (const std::string& path : kHeldFiles) {
      // Appended after the file's last look had begun: gone with it.
      if (std::find(at.passed.begin(), at.passed.end(), "release " + path) != at.passed.end()) continue;
      expected[path + ".saved-during-" + at.command.name] = kBefore.at(path) + kSaved;
    }
    EXPECT_EQ(files_below(at.dir), expected) << at.trace;
    EXPECT_FALSE(needs_settling(at.dir.path(), at.completer)) << at.trace;
  });
}

// How a mount the journal lists is not the one the killed command switched
// on when the next command runs.
enum class MountGone {
  // Unmounted: its directory shows what lies beneath, nothing.
  Unmounted,
  // A plain directory in its place, holding a copy of all it held.
  CopiedToAPlainDirectory,
  // Another file system mounted there, holding nothing.
  AnotherMount,
  // The journal names a plain directory below the mount instead.
  JournalNamesADirectoryBelowIt,
};

// Does `how` to the mounts at `dir`/layers, played by `played`; gives a
// trace, or "" where `how` does not apply to the journal that stands.
std::string make_mount_gone(const ScratchDir& dir, PlayedFileSystem& played, MountGone how) {
  switch (how) {
    case MountGone::Unmounted:
      fs::rename(dir / "layers", dir / "away");
      fs::create_directory(dir / "layers");
      played.set_mounted(false);
      return "unmounted";
    case MountGone::CopiedToAPlainDirectory:
      fs::rename(dir / "layers", dir / "away");
      fs::copy(dir / "away", dir / "layers", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
      played.set_mounted(false);
      return "copied to a plain directory";
    case MountGone::AnotherMount:
      fs::rename(dir / "layers", dir / "away");
      fs::create_directory(dir / "layers");
      return "replaced by another mount";
    case MountGone::JournalNamesADirectoryBelowIt: {
      if (!has_update_journal(dir.path(), played)) return "";
      Result<UpdateJournal> journal = read_update_journal(dir.path(), played);
      if (!journal || journal->mounts != std::vector<std::string>{"layers"}) return "";
      journal->mounts = {"layers/old"};
      EXPECT_TRUE(write_update_journal(dir.path(), *journal, played).ok());
      return "named in the journal by layers/old, a directory below it";
    }
  }
  return "";
}

// Puts the mounts back as the killed command left them.
void put_mount_back(const ScratchDir& dir, PlayedFileSystem& played, MountGone how) {
  if (how == MountGone::JournalNamesADirectoryBelowIt) {
    Result<UpdateJournal> journal = read_update_journal(dir.path(), played);
    ASSERT_TRUE(journal.ok());
    journal->mounts = {"layers"};
    ASSERT_TRUE(write_update_journal(dir.path(), *journal, played).ok());
    return;
  }
  fs::remove_all(dir / "layers");
  fs::rename(dir / "away", dir / "layers");
  played.set_mounted(true);
}

// A command killed at any step after its journal while the working copy
// has mounts inside, each file it replaces and removes appended to just
// before the kill through a descriptor opened before it; then a mount the
// journal lists unmounted, replaced by a plain directory or by another
// mount, or the journal naming a plain directory below it. The next
// command stops with the advice to mount it again, writing nothing,
// neither beneath the mount nor in the stages; once the mount is back, the
// command after it completes the update whole, keeping every append as a
// command on the mounts all along would.
TEST(SavesDuringUpdates, AListedMountGoneAfterAKillStopsTheNextCommand) {
  for (const Command& command : updating_commands()) {
    const std::map<std::string, std::string> after = undisturbed(command);
    for (const PlayedKind& file_system : file_systems()) {
      if (!has_mount(file_system.kind)) continue;
      const std::vector<std::string> steps = steps_of(command, file_system.kind);
      const auto journal = std::find(steps.begin(), steps.end(), "journal");
      ASSERT_NE(journal, steps.end()) << command.name;
      // From the removal of the stage on, the update is done and its
      // stages on mounts are gone: nothing waits for a mount any more.
      const auto done = std::find(journal, steps.end(), "remove stage");
      for (auto step = journal + 1; step != done; ++step) {
        for (const MountGone how : {MountGone::Unmounted, MountGone::CopiedToAPlainDirectory, MountGone::AnotherMount,
                                    MountGone::JournalNamesADirectoryBelowIt}) {
          ScratchDir dir;
          PlayedFileSystem played(file_system.kind, dir / "layers");
          start_from(command, dir);
          ASSERT_NO_FATAL_FAILURE(kill_appending(command, dir, played, *step));
          played.hidden_files();
          const std::string gone = make_mount_gone(dir, played, how);
          if (gone.empty()) continue;
          const std::string trace = command.name + file_system.name + ", killed at " + *step + ", layers " + gone;
          const std::map<std::string, std::string> left = files_below(dir);
          Result<SettledUpdates> refused = settle_working_copy(dir.path(), played);
          ASSERT_FALSE(refused.ok()) << trace;
          const std::string said = refused.error().to_string();
          EXPECT_NE(said.find("; mount it again where it was\n"), std::string::npos) << trace << ": " << said;
          EXPECT_NE(said.find("then run any command"), std::string::npos) << trace << ": " << said;
          EXPECT_EQ(files_below(dir), left) << trace;
          put_mount_back(dir, played, how);
          Result<SettledUpdates> settled = settle_working_copy(dir.path(), played);
          ASSERT_TRUE(settled.ok()) << trace << ": " << settled.error().to_string();
          std::map<std::string, std::string> expected = after;
          for (const std::string& path : kHeldFiles) {
            if (std::find(steps.begin(), step, "release " + path) != step) continue;
            expected[path + ".saved-during-" + command.name] = kBefore.at(path) + kSaved;
          }
          EXPECT_EQ(files_below(dir), expected) << trace;
          EXPECT_FALSE(needs_settling(dir.path(), played)) << trace;
          EXPECT_EQ(stages_below(dir), std::vector<std::string>{}) << trace;
        }
      }
    }
  }
}

// Puts something of another kind where a command killed after setting its
// journal aside left it: the journal's place, or its whole stage moved
// under another stage's name. Gives what was put there.
std::string plant_instead_of_set_aside_journal(const fs::path& stage, int how) {
  const fs::path journal = stage / "journal.json";
  switch (how) {
    case 0:
      fs::rename(journal, stage / "journal.json.moved");
      fs::create_symlink("journal.json.moved", journal);
      return "a symbolic link";
    case 1:
      fs::remove(journal);
      fs::create_directory(journal);
      return "a directory";
    case 2:
      fs::remove(journal);
      EXPECT_EQ(::mkfifo(journal.c_str(), 0600), 0);
      return "a FIFO";
    default:
      fs::rename(stage, stage.parent_path() / ".stage-zzzzzz");
      return "a journal moved to a stage of another name";
  }
}

// A command killed once its journal was set aside, at any step until its
// stage is gone, appending to each file it took away just before the kill:
// a link, a directory or a FIFO at the set-aside journal's place, or the
// journal moved with its stage under another stage's name, stops the next
// command with the advice for a blocked working copy, as a journal that
// cannot be read does, and nothing is removed: the stage and the saves in
// the files it took stay.
TEST(SavesDuringUpdates, ASetAsideJournalOfAnotherKindBlocksTheCopy) {
  for (const PlayedKind& file_system : testing::file_system_kinds()) {
    for (const Command& command : updating_commands()) {
      const std::vector<std::string> steps = steps_of(command, file_system.kind);
      const auto set_aside = std::find(steps.begin(), steps.end(), "clean");
      ASSERT_NE(set_aside, steps.end()) << command.name;
      // Up to the removal of the stage, which the journal set aside leaves first.
      const auto removed = std::find(set_aside, steps.end(), "remove stage");
      for (auto step = set_aside; step != removed; ++step) {
        for (int how = 0; how < 4; ++how) {
          ScratchDir dir;
          PlayedFileSystem played(file_system.kind, dir / "layers");
          start_from(command, dir);
          ASSERT_NO_FATAL_FAILURE(kill_appending(command, dir, played, *step));
          fs::path stage;
          for (const auto& entry : fs::directory_iterator(dir / kMarkerDir)) {
            if (entry.path().filename().string().starts_with(".stage-")) stage = entry.path();
          }
          ASSERT_FALSE(stage.empty()) << command.name << " " << *step;
          const std::string trace = command.name + file_system.name + ", killed at " + *step + ", " +
                                    plant_instead_of_set_aside_journal(stage, how);
          // What FUSE removes once the files are closed is gone before the look.
          played.hidden_files();
          const std::map<std::string, std::string> planted = files_below(dir);
          auto settled = settle_working_copy(dir.path(), played);
          if (settled.ok()) {
            ADD_FAILURE() << trace << ": settled";
            continue;
          }
          EXPECT_NE(settled.error().to_string().find("\nThis wickctl cannot complete the update the journal records"),
                    std::string::npos)
              << trace << ": " << settled.error().to_string();
          EXPECT_EQ(files_below(dir), planted) << trace;
        }
      }
    }
  }
}

// The next command run, and status, after a pull killed once it kept a
// file: the binary settles, naming the kept file, and status lists it.
class KeptAfterAKill : public WorkingCopyScenarioTest {};

TEST_F(KeptAfterAKill, TheNextCommandNamesItAndStatusListsIt) {
  ASSERT_TRUE(check_out_revision(wc, 1, kBefore, testing::no_warning_expected(), real_file_system()).ok());
  const UpdateStepHook hook = [&](std::string_view at) {
    if (at == "write layers/a.toml") write("layers/a.toml", kSaved);
    return at == "write layers/new.toml" ? StepAction::Stop : StepAction::Go;
  };
  ASSERT_FALSE(
      check_out_revision(wc, 2, kAfter, testing::no_warning_expected(), real_file_system(), std::nullopt, hook).ok());
  testing::as_if_its_writer_was_killed(wc);
  const RunResult status = wickctl.run({"status"});
  EXPECT_EQ(status.status, 0) << status.err;
  EXPECT_EQ(status.err, "note: completed an interrupted pull of r2 in " + wc.string() +
                            "\nwarning: layers/a.toml changed while the pull ran: the changed file is kept as "
                            "layers/a.toml.saved-during-pull\n");
  EXPECT_EQ(status.out,
            "base r2\nno changes\nkept: layers/a.toml.saved-during-pull  (saved to layers/a.toml while the pull "
            "ran)\n");
  EXPECT_EQ(read("layers/a.toml.saved-during-pull"), kSaved);
}

// The same after a pull killed once its switch was made, at each step
// before every file it took away had its last look, a line appended to the
// files it replaced and removed through descriptors opened before it: the
// binary keeps each append whose file was still named beside its target
// and names it, and status lists it.
TEST_F(KeptAfterAKill, AnAppendBeforeAKillAfterTheSwitchIsNamedAndListed) {
  const std::vector<std::string> appended = {"layers/a.toml", "layers/gone.toml"};
  std::vector<std::string> steps;
  {
    ScratchDir dir;
    ASSERT_TRUE(check_out_revision(dir.path(), 1, kBefore, testing::no_warning_expected(), real_file_system()).ok());
    const UpdateStepHook record = [&steps](std::string_view step) {
      steps.emplace_back(step);
      return StepAction::Go;
    };
    ASSERT_TRUE(check_out_revision(dir.path(), 2, kAfter, testing::no_warning_expected(), real_file_system(),
                                   std::nullopt, record)
                    .ok());
  }
  const auto last_look = std::find(steps.begin(), steps.end(), "look again");
  ASSERT_NE(last_look, steps.end());
  for (auto step = last_look + 1; step != steps.end(); ++step) {
    const fs::path dir = wickctl.dir() / ("killed-" + std::to_string(step - steps.begin()));
    ASSERT_TRUE(check_out_revision(dir, 1, kBefore, testing::no_warning_expected(), real_file_system()).ok()) << *step;
    AppendsBeforeAKill appends(dir, appended, *step);
    const bool stopped = !check_out_revision(dir, 2, kAfter, testing::no_warning_expected(), real_file_system(),
                                             std::nullopt, appends.hook())
                              .ok();
    appends.close();
    ASSERT_TRUE(stopped) << *step;
    testing::as_if_its_writer_was_killed(dir);
    std::string err;
    std::string listed;
    for (const std::string& path : appended) {
      if (std::find(steps.begin(), step, "release " + path) != step) continue;
      const KeptSave kept{path, path + ".saved-during-pull", "pull"};
      err += kept_save_warning(kept) + "\n";
      listed += kept_save_status_line(kept) + "\n";
    }
    if (!err.empty()) err = "note: completed an interrupted pull of r2 in " + dir.string() + "\n" + err;
    wickctl.set_working_directory(dir);
    const RunResult status = wickctl.run({"status"});
    EXPECT_EQ(status.status, 0) << *step << ": " << status.err;
    EXPECT_EQ(status.err, err) << *step;
    EXPECT_EQ(status.out, "base r2\nno changes\n" + listed) << *step;
    for (const std::string& path : appended) {
      const fs::path kept_as = dir / (path + ".saved-during-pull");
      if (fs::exists(kept_as)) EXPECT_EQ(WickctlRunner::read_file(kept_as), kBefore.at(path) + kSaved) << *step;
    }
  }
}

// The commands end to end, a file saved while the revision downloads,
// after the command decided on the working files: the command stops,
// naming it, with nothing written; run again, it sees the edit.
class SavedWhileDownloading : public WorkingCopyScenarioTest {
 protected:
  const std::string edited = canonical_layer("layers/db.toml", "db", 7);

  // A working copy at r1; revision 2's archive is answered once
  // layers/db.toml has been edited.
  SavedWhileDownloading() {
    pull(1, {{"layers/web.toml", web}, {"layers/db.toml", db}});
    server.on("GET", "/api/v1/spec/revisions/latest", json_reply(200, R"({"revision":2})"));
    server.on_prefix("GET", revision_archive_target(2), [this](const RecordedRequest&) {
      write("layers/db.toml", edited);
      return revision_archive_reply({{"layers/web.toml", canonical_layer("layers/web.toml", "web", 2)}});
    });
  }

  // `args` stops, naming the edited file, with nothing written; `next`
  // says what follows.
  void expect_stopped(const std::vector<std::string>& args, const std::string& running, const std::string& next = "") {
    const RunResult r = wickctl.run(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: layers/db.toml changed while the " + running +
                         " ran; nothing was written; run it again\n" + next);
    EXPECT_EQ(read("layers/db.toml"), edited);
    EXPECT_EQ(read("layers/web.toml"), web);
    EXPECT_EQ(read(".glimmerwick/base.json"), "{\n  \"revision\": 1\n}\n");
  }
};

// The pull says what the edit now stands in the way of, and the pull that
// follows names it.
TEST_F(SavedWhileDownloading, PullStopsAndThenSeesTheEdit) {
  expect_stopped({"spec", "pull", "--revision", "2"}, "pull",
                 "Your change is in the working copy, and a pull replaces no changed file: `wickctl rebase` takes "
                 "the new revision over it, keeping your change.\n");
  const RunResult again = wickctl.run({"spec", "pull", "--revision", "2"});
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.err,
            "error: the working copy has 1 changed file(s) (layers/db.toml); submit them, or use `wickctl rebase`\n");
  EXPECT_EQ(read("layers/db.toml"), edited);
}

TEST_F(SavedWhileDownloading, RebaseStopsAndThenMergesTheEdit) {
  expect_stopped({"rebase"}, "rebase");
  // The edit of a file the revision removes now stands against the removal.
  const RunResult again = wickctl.run({"rebase"});
  EXPECT_EQ(again.status, 3) << again.err;
  EXPECT_EQ(again.out, "rebased:       r1 \u2192 r2\nfiles updated: 2\nconflict: layers/db.toml\n");
  EXPECT_NE(read("layers/db.toml").find(edited), std::string::npos);
}

// What the user chose to discard is what the file held when they gave the
// command: a save while its content at the revision downloads stops the
// restore, naming it, with nothing written.
TEST_F(SavedWhileDownloading, RestoreStopsAndThenReplacesTheEdit) {
  const std::string old_web = canonical_layer("layers/web.toml", "web", 9);
  bool edit = true;
  server.on_prefix("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fdb.toml", [&](const RecordedRequest&) {
    if (edit) write("layers/db.toml", edited);
    edit = false;
    return ScriptedReply{200, {{"content-type", "application/toml"}}, db};
  });
  server.on("GET", "/api/v1/spec/revisions/2/files?path=layers%2Fweb.toml",
            ScriptedReply{200, {{"content-type", "application/toml"}}, old_web});
  expect_stopped({"restore", "--revision", "2", "layers/web.toml", "layers/db.toml"}, "restore");
  EXPECT_FALSE(std::filesystem::exists(wc / "layers/db.toml.saved-during-restore"));
  // Given again, the command discards the edit it now sees.
  const RunResult again = wickctl.run({"restore", "--revision", "2", "layers/web.toml", "layers/db.toml"});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  EXPECT_EQ(read("layers/db.toml"), db);
  EXPECT_EQ(read("layers/web.toml"), old_web);
}

}  // namespace
}  // namespace wick
