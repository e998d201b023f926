// An update that cannot be switched whole: what can be found before the
// journal stops it with nothing changed; a switch that still stops half
// way says so and how it completes; a journal whose staged record files
// are links is never completed.
#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/blocked_copy_advice.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save_record.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::FileSystemKind;
using testing::ScratchDir;

const SpecTree kHalfDoneOld{{"layers/a.toml", "a1"},
                            {"layers/gone.toml", "g1"},
                            {"old/x.toml", "x1"},
                            {"old/y.toml", "y1"},
                            {"routes/c.toml", "c1"}};
const SpecTree kHalfDoneNew{{"layers/a.toml", "a2"}, {"routes/c.toml", "c2"}, {"routes/deep/d.toml", "d2"}};

std::map<std::string, std::string> half_done_files(const ScratchDir& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    if (entry.is_regular_file()) files[entry.path().lexically_relative(dir.path()).generic_string()] = "";
  }
  for (auto& [path, bytes] : files) bytes = dir.read(path);
  return files;
}

UpdateStepHook half_done_at(const std::string& at, StepAction action) {
  return [at, action](std::string_view step) { return step == at ? action : StepAction::Go; };
}

// The staging directory of the update under way in `dir`, if any.
fs::path stage_of(const ScratchDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir / kMarkerDir)) {
    if (entry.path().filename().string().starts_with(".stage-")) return entry.path();
  }
  return {};
}

// The staging directory the update under way in `dir` made on the mount
// at `layers`, if any.
fs::path mount_stage_of(const ScratchDir& dir) {
  for (const auto& entry : fs::directory_iterator(dir / "layers")) {
    if (entry.path().filename().string().starts_with(".glimmerwick.stage-")) return entry.path();
  }
  return {};
}

std::string half_done_first_line(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string half_done(const ScratchDir& dir, const std::string& what) {
  return "The " + what +
         " is half done: some files are as it writes them, others as they were, each whole. Every wickctl command "
         "in " +
         dir.path().string() +
         " completes it first and stops here until it can: mend what stopped it, then run any command, `wickctl "
         "status` say.";
}

// Gives what `body` gives, run by a user whom the file modes bind: root,
// whom they do not, runs it in a child under another user id that owns
// everything below `dir` meanwhile.
std::string as_bound_by_modes(const fs::path& dir, const std::function<std::string()>& body) {
  if (::geteuid() != 0) return body();
  constexpr uid_t kUser = 65534;
  const auto chown_all = [&](uid_t uid) {
    ::lchown(dir.c_str(), uid, uid);
    for (const auto& entry : fs::recursive_directory_iterator(dir)) ::lchown(entry.path().c_str(), uid, uid);
  };
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "<no pipe>";
  chown_all(kUser);
  // The other user must reach `dir`: a test run's scratch directory is
  // often its creator's alone (mktemp -d gives 0700). Each directory on the
  // way that others may not pass through lets them pass meanwhile.
  std::vector<std::pair<fs::path, mode_t>> opened;
  for (fs::path up = dir.parent_path(); !up.empty(); up = up.parent_path()) {
    struct stat st;
    if (::stat(up.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0 &&
        ::chmod(up.c_str(), (st.st_mode & 07777) | S_IXOTH) == 0) {
      opened.emplace_back(up, st.st_mode & 07777);
    }
    if (up == up.root_path()) break;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kUser, kUser, kUser) != 0 ||
        ::setresuid(kUser, kUser, kUser) != 0) {
      ::_exit(2);
    }
    const std::string result = body();
    const ssize_t written = ::write(pipe_fds[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 3);
  }
  ::close(pipe_fds[1]);
  std::string result;
  char buffer[4096];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, n);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  chown_all(0);
  for (const auto& [path, mode] : opened) ::chmod(path.c_str(), mode);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
  return result;
}

// A directory the pull may not write in is found before the journal: the
// pull fails naming it, with every file as it was and nothing to settle.
TEST(HalfDoneUpdateTest, ADirectoryThatCannotBeWrittenIsFoundBeforeTheJournal) {
  struct Row {
    std::string name;
    // Made read-only.
    std::string dir;
  };
  const std::vector<Row> rows = {
      {"a directory of a file written and one removed", "layers"},
      {"the directory a new one is made in", "routes"},
      {"a directory where files are only removed", "old"},
      {"the base copy, moved whole", ".glimmerwick/base"},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    ASSERT_TRUE(
        check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok())
        << row.name;
    const std::map<std::string, std::string> before = half_done_files(dir);
    ::chmod((dir / row.dir).c_str(), 0555);
    const std::string failed = as_bound_by_modes(dir.path(), [&] {
      auto pulled = check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system());
      return pulled.ok() ? std::string("<pulled>") : pulled.error().to_string();
    });
    ::chmod((dir / row.dir).c_str(), 0755);
    EXPECT_EQ(failed, "writing " + (dir / row.dir).string() + ": Permission denied (os error 13)") << row.name;
    EXPECT_EQ(half_done_files(dir), before) << row.name;
    EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << row.name;
  }
}

// The record of kept saves is written whenever the switch keeps a save: a
// directory or a link in its place is found before the journal, as at
// any target's, rather than after a save was moved aside; the same in a
// journal left for the next command to complete.
TEST(HalfDoneUpdateTest, ARecordOfKeptSavesThatCannotBeWrittenIsFoundBeforeTheJournal) {
  struct Row {
    std::string name;
    std::function<void(const ScratchDir&)> plant;
    std::string found;
  };
  const fs::path record = kKeptSavesRelative;
  const std::vector<Row> rows = {
      {"a directory", [&](const ScratchDir& dir) { fs::create_directories(dir / record); }, " is not a regular file"},
      {"a symbolic link",
       [&](const ScratchDir& dir) {
         dir.write("elsewhere/kept", "outside");
         fs::create_symlink(dir / "elsewhere/kept", dir / record);
       },
       " is a symbolic link"},
      {"a dangling symbolic link", [&](const ScratchDir& dir) { fs::create_symlink(dir / "nowhere", dir / record); },
       " is a symbolic link"},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    ASSERT_TRUE(
        check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok())
        << row.name;
    row.plant(dir);
    const std::map<std::string, std::string> before = half_done_files(dir);
    auto pulled = check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system());
    // It says what to remove: nothing else lets an update go on.
    EXPECT_EQ(pulled.ok() ? "<pulled>" : pulled.error().to_string(),
              (dir / record).string() + row.found +
                  "\nOnly the record of the files kept beside their targets, a file, belongs there: an update that "
                  "may keep one stops until it can write the record, and status and diff list none. Remove it once "
                  "it holds nothing you need; the next kept save writes the record anew.")
        << row.name;
    EXPECT_EQ(half_done_files(dir), before) << row.name;
    EXPECT_FALSE(needs_settling(dir.path(), real_file_system())) << row.name;

    // Planted after a kill left the journal.
    ScratchDir killed;
    ASSERT_TRUE(
        check_out_revision(killed.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok())
        << row.name;
    ASSERT_FALSE(check_out_revision(killed.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                    std::nullopt, half_done_at("write layers/a.toml", StepAction::Stop))
                     .ok())
        << row.name;
    row.plant(killed);
    const std::map<std::string, std::string> journaled = half_done_files(killed);
    auto settled = settle_working_copy(killed.path(), real_file_system());
    EXPECT_EQ(half_done_first_line(settled.ok() ? "<settled>" : settled.error().to_string()),
              "refusing the journal " + (killed / ".glimmerwick/journal.json").string() + ": " +
                  (killed / record).string() + row.found)
        << row.name;
    EXPECT_EQ(half_done_files(killed), journaled) << row.name;
  }
}

// A save to be kept beside its target whose record cannot be written (here
// a directory put in the record's place during the switch) is named by the
// failing command, and is not moved unrecorded: once the record's place is
// mended, the next command keeps it there and names it.
TEST(HalfDoneUpdateTest, AKeptSaveThatCannotBeRecordedIsNamedInTheError) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok());
  const UpdateStepHook hook = [&](std::string_view step) {
    if (step == "switch layers/a.toml") {
      dir.write("layers/a.toml", "saved meanwhile");
      fs::create_directories(dir / kKeptSavesRelative);
    }
    return StepAction::Go;
  };
  auto pulled = check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                   std::nullopt, hook);
  ASSERT_FALSE(pulled.ok());
  EXPECT_EQ(half_done_first_line(pulled.error().to_string()),
            "recording layers/a.toml.saved-during-pull, which is to keep what was saved to layers/a.toml while the "
            "pull ran: " +
                (dir / kKeptSavesRelative).string() + " is not a regular file");
  EXPECT_FALSE(fs::exists(dir / "layers/a.toml.saved-during-pull"));
  fs::remove(dir / kKeptSavesRelative);
  auto settled = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(settled.ok()) << settled.error().to_string();
  EXPECT_EQ(dir.read("layers/a.toml.saved-during-pull"), "saved meanwhile");
  const KeptSave kept{"layers/a.toml", "layers/a.toml.saved-during-pull", "pull"};
  EXPECT_EQ(*settled, (SettledUpdates{{{"pull of r2", {kept}}}, {}}));
}

// Puts a file of `kind` (S_IFIFO, S_IFSOCK or S_IFCHR) at `path`; false
// where this machine does not let it.
bool plant_special_file(const fs::path& path, mode_t kind) {
  if (kind == S_IFIFO) return ::mkfifo(path.c_str(), 0600) == 0;
  if (kind == S_IFCHR) return ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;
  // A socket's path must be short: it is bound through a descriptor of its
  // directory, then renamed there, on the file system it is planted on.
  const int dir = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  const fs::path bound = path.parent_path() / ".bound-socket";
  const std::string through_dir = "/proc/self/fd/" + std::to_string(dir) + "/.bound-socket";
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, through_dir.c_str(), sizeof address.sun_path - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool planted = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       ::rename(bound.c_str(), path.c_str()) == 0;
  if (fd >= 0) ::close(fd);
  ::close(dir);
  return planted;
}

// A FIFO, a socket, a device, or a directory where a file belongs,
// planted in an interrupted update's stage would be moved into the working
// copy (base.json a FIFO stops every later command) or read: every entry
// of the stage, and each place the switch would take a staged file from,
// is refused with the journal's advice, each kind at each place, and
// nothing is moved.
TEST(HalfDoneUpdateTest, EntriesOfOtherKindsInTheStageAreRefused) {
  const std::string stop = "write layers/a.toml";
  struct Stage {
    // For the trace.
    std::string name;
    FileSystemKind kind;
    std::function<fs::path(const ScratchDir&)> of;
    // The places a repeat would take files from that are empty now, and
    // the entries of the stage itself besides.
    std::vector<std::pair<std::string, bool>> empty_places;
  };
  const std::vector<Stage> stages = {
      {"the stage",
       FileSystemKind::Local,
       stage_of,
       {{"linked/layers/a.toml", false}, {"taken/layers/a.toml", false}, {"imports.json", false}}},
      // The stage the switch makes on a mount, and the places there of the
      // files of the targets on it.
      {"the stage on a mount",
       FileSystemKind::MountInside,
       mount_stage_of,
       {{"", true}, {"files/layers/a.toml", false}, {"linked/layers/a.toml", false}, {"taken/layers/a.toml", false}}},
  };
  for (const Stage& stage : stages) {
    // The stage as the switch left it there, each entry by its name in it
    // and whether it is a directory.
    std::vector<std::pair<std::string, bool>> entries = stage.empty_places;
    {
      ScratchDir dir;
      testing::PlayedFileSystem played(stage.kind, dir / "layers");
      // The mount point is there before anything is mounted on it.
      fs::create_directories(dir / "layers");
      ASSERT_TRUE(check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), played).ok());
      ASSERT_FALSE(check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), played, std::nullopt,
                                      half_done_at(stop, StepAction::Stop))
                       .ok());
      const fs::path at = stage.of(dir);
      ASSERT_FALSE(at.empty()) << stage.name;
      for (const auto& entry : fs::recursive_directory_iterator(at)) {
        entries.emplace_back(entry.path().lexically_relative(at).generic_string(), entry.is_directory());
      }
    }
    for (const auto& [entry, is_directory] : entries) {
      for (const mode_t kind : {S_IFIFO, S_IFSOCK, S_IFCHR, S_IFDIR}) {
        // A directory where one belongs is none of another kind; the base
        // copy's entries are named by no journal, and a directory among them
        // is an empty one of the base copy, which nothing reads as a file.
        if (kind == S_IFDIR && (is_directory || entry.starts_with("base/"))) continue;
        ScratchDir dir;
        testing::PlayedFileSystem played(stage.kind, dir / "layers");
        fs::create_directories(dir / "layers");
        ASSERT_TRUE(check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), played).ok())
            << entry;
        ASSERT_FALSE(check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), played,
                                        std::nullopt, half_done_at(stop, StepAction::Stop))
                         .ok())
            << entry;
        const fs::path planted = entry.empty() ? stage.of(dir) : stage.of(dir) / entry;
        fs::remove_all(planted);
        fs::create_directories(planted.parent_path());
        const bool made = kind == S_IFDIR ? fs::create_directory(planted) : plant_special_file(planted, kind);
        // A device only where this machine lets one be made.
        if (!made && kind == S_IFCHR) continue;
        const std::string trace = stage.name + ": " + entry + " planted as " +
                                  (kind == S_IFIFO    ? "a FIFO"
                                   : kind == S_IFSOCK ? "a socket"
                                   : kind == S_IFCHR  ? "a device"
                                                      : "a directory");
        struct stat st;
        ASSERT_TRUE(::lstat(planted.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind) << trace;
        const std::map<std::string, std::string> before = half_done_files(dir);

        auto settled = settle_working_copy(dir.path(), played);
        const std::string text = settled.ok() ? "<settled>" : settled.error().to_string();
        const bool a_directory_belongs = entry == "base" || entry.empty();
        EXPECT_EQ(half_done_first_line(text),
                  "refusing the journal " + (dir / ".glimmerwick/journal.json").string() + ": " + planted.string() +
                      (a_directory_belongs ? " is not a directory" : " is not a regular file"))
            << trace;
        EXPECT_NE(text.find("\nThis wickctl cannot complete the update the journal records"), std::string::npos)
            << trace;
        EXPECT_EQ(half_done_files(dir), before) << trace;
        EXPECT_TRUE(::lstat(planted.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind) << trace;
      }
    }
  }
}

// A write that fails after the journal names the file or directory it
// was writing, as every other failed write does, whatever the cause (a
// full disk above all): here a file stands where the switch makes a
// directory.
TEST(HalfDoneUpdateTest, AWriteThatFailsAfterTheJournalNamesWhatItWrote) {
  struct Row {
    std::string name;
    std::string step;
    // Below the working copy, or below the stage when `in_stage`.
    std::string blocked;
    bool in_stage = false;
    // What the failure names, where not `blocked` itself.
    std::string named = "";
  };
  const std::vector<Row> rows = {
      {"the directory of a new file", "switch routes/deep/d.toml", "routes/deep"},
      {"where a removed file is taken", "switch layers/gone.toml", "taken", true, "taken/layers"},
      {"where a replaced file is taken", "switch layers/a.toml", "taken", true, "taken/layers"},
      {"where a staged file's second name goes", "switch layers/a.toml", "linked", true, "linked/layers"},
      {"the directory a kept save goes back to", "look again", "old", false, "old"},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    ASSERT_TRUE(
        check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok())
        << row.name;
    // For the kept save: a line appended through a descriptor opened
    // before old/x.toml was taken away, once its directory is gone.
    int appending = -1;
    fs::path blocked;
    fs::path named;
    const UpdateStepHook hook = [&](std::string_view step) {
      if (step == "remove old/x.toml")
        appending = ::open((dir / "old/x.toml").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
      if (step != row.step || !blocked.empty()) return StepAction::Go;
      const fs::path base = row.in_stage ? stage_of(dir) : dir.path();
      blocked = base / row.blocked;
      named = base / (row.named.empty() ? row.blocked : row.named);
      if (appending >= 0 && ::write(appending, "saved\n", 6) != 6) return StepAction::Fail;
      fs::remove_all(blocked);
      fs::create_directories(blocked.parent_path());
      std::ofstream(blocked) << "in the way";
      return StepAction::Go;
    };
    auto pulled = check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                     std::nullopt, hook);
    if (appending >= 0) ::close(appending);
    ASSERT_FALSE(blocked.empty()) << row.name;
    ASSERT_FALSE(pulled.ok()) << row.name;
    const std::string line = half_done_first_line(pulled.error().to_string());
    EXPECT_TRUE(line.starts_with("writing " + named.string() + ": ")) << row.name << ": " << line;
  }
}

// A staged file gone before the journal (removed by hand, or by a tool
// cleaning hidden directories) would leave its target as it was under a
// base of the new revision: the pull fails naming it, with nothing changed.
TEST(HalfDoneUpdateTest, AStagedFileGoneBeforeTheJournalStopsThePull) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok());
  const std::map<std::string, std::string> before = half_done_files(dir);
  fs::path removed;
  const UpdateStepHook hook = [&](std::string_view step) {
    if (step != "journal") return StepAction::Go;
    for (const auto& entry : fs::directory_iterator(dir / kMarkerDir)) {
      if (entry.path().filename().string().starts_with(".stage-")) removed = entry.path() / "files/layers/a.toml";
    }
    fs::remove(removed);
    return StepAction::Go;
  };
  auto pulled = check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                   std::nullopt, hook);
  ASSERT_FALSE(pulled.ok());
  EXPECT_EQ(pulled.error().to_string(), "the staged file " + removed.string() + " is missing");
  EXPECT_EQ(half_done_files(dir), before);
  EXPECT_FALSE(needs_settling(dir.path(), real_file_system()));
}

// A switch stopped after its journal says that the update is half done and
// how it completes; the next command completes it.
TEST(HalfDoneUpdateTest, AFailedSwitchSaysHowItCompletes) {
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok());
  auto failed = check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                   std::nullopt, half_done_at("write routes/deep/d.toml", StepAction::Fail));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().to_string(), "failed before write routes/deep/d.toml\n" + half_done(dir, "pull of r2"));
  ASSERT_TRUE(needs_settling(dir.path(), real_file_system()));
  auto note = settle_working_copy(dir.path(), real_file_system());
  ASSERT_TRUE(note.ok()) << note.error().to_string();
  EXPECT_EQ(dir.read("routes/deep/d.toml"), "d2");
  EXPECT_EQ(dir.read("layers/a.toml"), "a2");
}

// What the advice after a failed switch asks the operator to mend fits
// what stopped it: free space after a full disk, the right to write after
// a refusal, and nothing it cannot tell (a read error, a failure of the
// program's own), where advice of another failure would mislead.
TEST(HalfDoneUpdateTest, TheAdviceFitsTheFailure) {
  struct Row {
    std::string name;
    Error reason;
    std::string mend;
  };
  const fs::path file = "/wc/layers/a.toml";
  const std::vector<Row> rows = {
      {"a full disk", writing_error(system_error(ENOSPC), file), " (free space on its file system)"},
      {"a full quota", writing_error(system_error(EDQUOT), file), " (free space on its file system)"},
      {"no right to write", writing_error(system_error(EACCES), file), " (the right to read and write there)"},
      {"no right to read", reading_error(system_error(EACCES), file), " (the right to read and write there)"},
      {"an operation not permitted", writing_error(system_error(EPERM), file), " (the right to read and write there)"},
      {"a read-only file system", writing_error(system_error(EROFS), file), " (its file system mounted for writing)"},
      {"a read error", reading_error(system_error(EIO), file), ""},
      {"a failure of its own", Error("the staged file " + file.string() + " is missing"), ""},
  };
  ScratchDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok());
  ASSERT_FALSE(check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                  std::nullopt, half_done_at("write layers/a.toml", StepAction::Stop))
                   .ok());
  const std::string stage = stage_of(dir).filename().string();
  ASSERT_FALSE(stage.empty());
  for (const Row& row : rows) {
    const std::string advice =
        half_done_advice(row.reason, "pull of r2", dir.path(), stage, real_file_system()).to_string();
    EXPECT_EQ(advice, row.reason.to_string() +
                          "\nThe pull of r2 is half done: some files are as it writes them, "
                          "others as they were, each whole. Every wickctl command in " +
                          dir.path().string() +
                          " completes it first and stops here until it can: mend what stopped it" + row.mend +
                          ", then run any command, `wickctl status` say.")
        << row.name;
  }
}

// A journal planted with links among the staged record files: completed,
// it would leave `.glimmerwick/base.json` or the base copy leading outside
// the working copy. It is refused as links on the way to working files
// are, with the journal's advice, and nothing is moved.
TEST(HalfDoneUpdateTest, LinksAmongTheStagedRecordFilesAreRefused) {
  // Also what the switch took from a target (`taken/`, here the removed
  // layers/gone.toml) and the second names of staged files (`linked/`):
  // either would be moved beside a target or into it.
  const std::vector<std::string> linked = {
      "base.json", "base",         "base/layers/a.toml",     "imports.json", "clean-files",
      "taken",     "taken/layers", "taken/layers/gone.toml", "linked",       "linked/layers/a.toml"};
  for (const std::string& name : linked) {
    ScratchDir dir;
    ASSERT_TRUE(
        check_out_revision(dir.path(), 1, kHalfDoneOld, testing::no_warning_expected(), real_file_system()).ok())
        << name;
    ASSERT_FALSE(check_out_revision(dir.path(), 2, kHalfDoneNew, testing::no_warning_expected(), real_file_system(),
                                    std::nullopt, half_done_at("write layers/a.toml", StepAction::Stop))
                     .ok())
        << name;
    fs::path stage;
    for (const auto& entry : fs::directory_iterator(dir / kMarkerDir)) {
      if (entry.path().filename().string().starts_with(".stage-")) stage = entry.path();
    }
    ASSERT_FALSE(stage.empty()) << name;
    dir.write("elsewhere/" + name, "outside");
    fs::remove_all(stage / name);
    fs::create_directories((stage / name).parent_path());
    fs::create_symlink(dir / "elsewhere" / name, stage / name);
    const std::map<std::string, std::string> before = half_done_files(dir);

    auto settled = settle_working_copy(dir.path(), real_file_system());
    ASSERT_FALSE(settled.ok()) << name;
    const std::string text = settled.error().to_string();
    EXPECT_EQ(text.substr(0, text.find('\n')), "refusing the journal " + (dir / ".glimmerwick/journal.json").string() +
                                                   ": " + (stage / name).string() + " is a symbolic link")
        << name;
    EXPECT_NE(text.find("\nThis wickctl cannot complete the update the journal records"), std::string::npos) << name;
    EXPECT_EQ(half_done_files(dir), before) << name;
    EXPECT_FALSE(fs::is_symlink(dir / ".glimmerwick/base.json")) << name;
  }
}

}  // namespace
}  // namespace wick
