// A pull over a working copy whose `layers` is a real mount of its own: a
// tmpfs, and a bind mount of a directory of the working copy's own file
// system, which is of the same device; each where the kernel tells the
// mount's number and where it does not. The mount table tells the mounts
// statx tells. The tests run in a mount namespace of this process's own,
// and are skipped where it cannot make one (not root, or no right to
// mount).
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/failing_file_system.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/stopped_at_step.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/update_journal.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

const SpecTree kBefore{{"layers/a.toml", "a1\n"}, {"layers/gone.toml", "g1\n"}};
const SpecTree kAfter{{"layers/a.toml", "a2\n"}, {"layers/new.toml", "n2\n"}};
const std::string kSaved = "saved meanwhile\n";

// True once this process has a mount namespace of its own, whose mounts
// no other process sees and which go with it.
bool own_mount_namespace() {
  static const bool made =
      ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

struct RealMount {
  std::string name;
  // Mounts a file system at `at`; `spare` is a directory of the test's own
  // file system it may use.
  std::function<bool(const fs::path& at, const fs::path& spare)> mount;
};

const std::vector<RealMount>& real_mounts() {
  static const std::vector<RealMount> all = {
      {"a tmpfs",
       [](const fs::path& at, const fs::path&) { return ::mount("tmpfs", at.c_str(), "tmpfs", 0, nullptr) == 0; }},
      {"a bind mount of the same file system",
       [](const fs::path& at, const fs::path& spare) {
         fs::create_directories(spare);
         return ::mount(spare.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
       }},
  };
  return all;
}

// The machine's file system as the kernel answers, and as on a kernel
// that tells no mount's number, where only a probe's EXDEV tells a bind
// mount of the working copy's own file system.
struct Kernel {
  std::string name;
  bool tells_mount_ids;
};

const Kernel kKernels[] = {{"", true}, {", on a kernel that tells no mount id", false}};

// A working copy at revision 1 whose `layers` is `mount`; false where it
// cannot be mounted.
bool check_out_on(const RealMount& mount, const ScratchDir& dir) {
  fs::create_directories(dir / "wc/layers");
  if (!mount.mount(dir / "wc/layers", dir / "bound")) return false;
  EXPECT_TRUE(check_out_revision(dir / "wc", 1, kBefore, testing::no_warning_expected(), real_file_system()).ok());
  return true;
}

std::map<std::string, std::string> files_below(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    const std::string relative = entry.path().lexically_relative(dir).generic_string();
    if (relative.starts_with(".glimmerwick/")) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[relative].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

// A working copy at revision 1 on a real mount, reached as a kernel
// answers.
struct OnRealMount {
  FileSystem& machine;
  const ScratchDir& dir;
  fs::path wc;
  std::string trace;
};

// Runs `body` over such a working copy on each real mount, as each kernel
// answers; false where one cannot be mounted.
bool for_each_real_mount(const std::function<void(const OnRealMount&)>& body) {
  for (const Kernel& kernel : kKernels) {
    for (const RealMount& mount : real_mounts()) {
      testing::FailingFileSystem machine(real_file_system());
      if (!kernel.tells_mount_ids) machine.tell_no_mount_ids();
      ScratchDir dir;
      if (!check_out_on(mount, dir)) return false;
      body(OnRealMount{machine, dir, dir / "wc", mount.name + kernel.name});
    }
  }
  return true;
}

// A line appended, after the target was switched, through a descriptor an
// editor opened before: the update took the target into its stage on the
// mount, and keeps the append beside it.
TEST(RealMounts, AnAppendAfterTheSwitchIsKept) {
  if (!own_mount_namespace()) GTEST_SKIP() << "no mount namespace of its own: not root, or no right to mount";
  const bool mounted = for_each_real_mount([](const OnRealMount& at) {
    const int editor = ::open((at.wc / "layers/a.toml").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(editor, 0);
    std::vector<std::string> mounts;
    const UpdateStepHook hook = [&](std::string_view step) {
      if (step == "finish") {
        EXPECT_EQ(::write(editor, kSaved.data(), kSaved.size()), static_cast<ssize_t>(kSaved.size()));
        Result<UpdateJournal> journal = read_update_journal(at.wc, at.machine);
        if (journal) mounts = journal->mounts;
      }
      return StepAction::Go;
    };
    const Result<CheckedOut> pulled =
        check_out_revision(at.wc, 2, kAfter, testing::no_warning_expected(), at.machine, std::nullopt, hook);
    ::close(editor);
    ASSERT_TRUE(pulled.ok()) << at.trace << ": " << pulled.error().to_string();
    EXPECT_EQ(mounts, std::vector<std::string>{"layers"}) << at.trace;
    EXPECT_EQ(pulled->kept, (KeptSaves{KeptSave{"layers/a.toml", "layers/a.toml.saved-during-pull", "pull"}}))
        << at.trace;
    const std::map<std::string, std::string> expected = {
        {"layers/a.toml", "a2\n"}, {"layers/a.toml.saved-during-pull", "a1\n" + kSaved}, {"layers/new.toml", "n2\n"}};
    EXPECT_EQ(files_below(at.wc), expected) << at.trace;
    ::umount2((at.wc / "layers").c_str(), MNT_DETACH);
  });
  if (!mounted) GTEST_SKIP() << "cannot mount";
}

// A pull killed half done, then its mount taken away: the next command
// stops, naming it, and writes nothing in the directory beneath; once it
// is mounted again, the next command completes the pull whole.
TEST(RealMounts, AListedMountGoneStopsTheNextCommandUntilItIsBack) {
  if (!own_mount_namespace()) GTEST_SKIP() << "no mount namespace of its own: not root, or no right to mount";
  const bool mounted = for_each_real_mount([](const OnRealMount& at) {
    const fs::path& wc = at.wc;
    const UpdateStepHook kill = testing::stopped_at_step("write layers/new.toml");
    ASSERT_FALSE(
        check_out_revision(wc, 2, kAfter, testing::no_warning_expected(), at.machine, std::nullopt, kill).ok());
    // Kept mounted elsewhere meanwhile, so that a tmpfs keeps its files.
    fs::create_directories(at.dir / "kept");
    ASSERT_EQ(::mount((wc / "layers").c_str(), (at.dir / "kept").c_str(), nullptr, MS_BIND, nullptr), 0);
    ASSERT_EQ(::umount2((wc / "layers").c_str(), 0), 0) << at.trace;
    Result<SettledUpdates> refused = settle_working_copy(wc, at.machine);
    ASSERT_FALSE(refused.ok()) << at.trace;
    EXPECT_NE(refused.error().to_string().find((wc / "layers").string() + " is not a mount: "), std::string::npos)
        << at.trace << ": " << refused.error().to_string();
    EXPECT_TRUE(fs::is_empty(wc / "layers")) << at.trace;
    EXPECT_TRUE(has_update_journal(wc, at.machine)) << at.trace;
    ASSERT_EQ(::mount((at.dir / "kept").c_str(), (wc / "layers").c_str(), nullptr, MS_BIND, nullptr), 0);
    Result<SettledUpdates> settled = settle_working_copy(wc, at.machine);
    ASSERT_TRUE(settled.ok()) << at.trace << ": " << settled.error().to_string();
    const std::map<std::string, std::string> expected = {{"layers/a.toml", "a2\n"}, {"layers/new.toml", "n2\n"}};
    EXPECT_EQ(files_below(wc), expected) << at.trace;
    EXPECT_FALSE(needs_settling(wc, at.machine)) << at.trace;
    ::umount2((wc / "layers").c_str(), MNT_DETACH);
    ::umount2((at.dir / "kept").c_str(), MNT_DETACH);
  });
  if (!mounted) GTEST_SKIP() << "cannot mount";
}

// The stages an update left below `dir`, in `.glimmerwick` and on mounts.
std::vector<std::string> stages_below(const fs::path& dir) {
  std::vector<std::string> stages;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".stage-") || name.starts_with(".glimmerwick.stage-")) {
      stages.push_back(entry.path().lexically_relative(dir).generic_string());
    }
  }
  return stages;
}

// A file bind-mounted onto one the pull replaces or removes, as a one-file
// volume or a Kubernetes `subPath` mounts it: of the working copy's own
// file system, or of a tmpfs. The kernel renames and removes no mount
// point: the pull stops before it writes anything, naming it, and once it
// is unmounted the pull runs whole.
TEST(RealMounts, AFileMountedOntoATargetStopsThePullWithNothingWritten) {
  if (!own_mount_namespace()) GTEST_SKIP() << "no mount namespace of its own: not root, or no right to mount";
  struct Source {
    std::string name;
    bool own_file_system;
  };
  const Source sources[] = {{"a file of the same file system", true}, {"a file of a tmpfs", false}};
  const bool mounted = for_each_real_mount([&](const OnRealMount& at) {
    for (const Source& source : sources) {
      // Where the kernel tells no mount id, a file of the same file
      // system is of its device, and nothing but the rename's EBUSY tells
      // it.
      if (source.own_file_system && at.trace.find("no mount id") != std::string::npos) continue;
      for (const auto& [target, content] : kBefore) {
        const std::string trace = at.trace + ", " + source.name + " mounted onto " + target;
        const fs::path from = at.dir / ("from-" + std::to_string(source.own_file_system));
        fs::create_directories(from);
        if (!source.own_file_system) {
          ASSERT_EQ(::mount("tmpfs", from.c_str(), "tmpfs", 0, nullptr), 0) << trace;
        }
        // What the working copy holds there: a copy with no change.
        at.dir.write(from.filename().string() + "/volume.toml", content);
        ASSERT_EQ(::mount((from / "volume.toml").c_str(), (at.wc / target).c_str(), nullptr, MS_BIND, nullptr), 0)
            << trace;
        const std::map<std::string, std::string> before = files_below(at.wc);
        const Result<CheckedOut> refused =
            check_out_revision(at.wc, 2, kAfter, testing::no_warning_expected(), at.machine);
        ASSERT_FALSE(refused.ok()) << trace;
        EXPECT_EQ(refused.error().to_string(),
                  (at.wc / target).string() +
                      " is a mount point, which cannot be replaced or removed; nothing was written; unmount it, or "
                      "mount the directory that holds it instead, then run the command again")
            << trace;
        EXPECT_EQ(files_below(at.wc), before) << trace;
        EXPECT_EQ(stages_below(at.wc), std::vector<std::string>{}) << trace;
        EXPECT_FALSE(has_update_journal(at.wc, at.machine)) << trace;
        ASSERT_EQ(::umount2((at.wc / target).c_str(), 0), 0) << trace;
        if (!source.own_file_system) ::umount2(from.c_str(), MNT_DETACH);
        ASSERT_TRUE(check_out_revision(at.wc, 2, kAfter, testing::no_warning_expected(), at.machine).ok()) << trace;
        EXPECT_EQ(files_below(at.wc), kAfter) << trace;
        // Back where the next target starts.
        ASSERT_TRUE(check_out_revision(at.wc, 1, kBefore, testing::no_warning_expected(), at.machine).ok()) << trace;
      }
    }
    ::umount2((at.wc / "layers").c_str(), MNT_DETACH);
  });
  if (!mounted) GTEST_SKIP() << "cannot mount";
}

// A file bind-mounted onto another answers each call the update may make
// of it as the played bind mount of one file does, on which the tables of
// the updating commands rest: no rename or removal replaces it, no link
// reaches across it, and it lies on a mount of its own.
TEST(RealMounts, AFileMountedOntoAnotherAnswersAsThePlayedOne) {
  if (!own_mount_namespace()) GTEST_SKIP() << "no mount namespace of its own: not root, or no right to mount";
  struct Call {
    std::string name;
    // The call's answer, in the directory `wc` where a.toml is mounted.
    std::function<int(FileSystem&, const fs::path& wc)> answer;
  };
  const auto rename_of = [](const char* from, const char* to, RenameMode mode) {
    return [=](FileSystem& fs, const fs::path& wc) { return fs.rename(wc / from, wc / to, mode); };
  };
  const auto other_mount = [](FileSystem& fs, const fs::path& wc) {
    std::uint64_t file = 0;
    std::uint64_t dir = 0;
    if (const int error = fs.mount_id(wc / "a.toml", file); error != 0) return error;
    if (const int error = fs.mount_id(wc, dir); error != 0) return error;
    return file == dir ? 0 : 1;
  };
  const std::vector<Call> calls = {
      {"its rename", rename_of("a.toml", "moved.toml", RenameMode::Replacing)},
      {"a rename over it", rename_of("b.toml", "a.toml", RenameMode::Replacing)},
      {"a rename to it that replaces nothing", rename_of("b.toml", "a.toml", RenameMode::NotReplacing)},
      {"its exchange", rename_of("b.toml", "a.toml", RenameMode::Exchanging)},
      {"its removal", [](FileSystem& fs, const fs::path& wc) { return fs.unlink(wc / "a.toml"); }},
      {"its link", [](FileSystem& fs, const fs::path& wc) { return fs.link(wc / "a.toml", wc / "linked.toml"); }},
      {"its mount, another than its directory's (1)", other_mount},
  };
  for (const Call& call : calls) {
    std::vector<int> answers;
    for (const bool real : {true, false}) {
      ScratchDir dir;
      dir.write("wc/a.toml", "a\n");
      dir.write("wc/b.toml", "b\n");
      dir.write("volume.toml", "v\n");
      testing::PlayedFileSystem played(testing::FileSystemKind::Local);
      if (real) {
        ASSERT_EQ(::mount((dir / "volume.toml").c_str(), (dir / "wc/a.toml").c_str(), nullptr, MS_BIND, nullptr), 0);
      } else {
        played.bind_mount_at(dir / "wc/a.toml");
      }
      answers.push_back(call.answer(real ? real_file_system() : played, dir / "wc"));
      if (real) ::umount2((dir / "wc/a.toml").c_str(), MNT_DETACH);
    }
    EXPECT_EQ(answers[1], answers[0]) << call.name << ": played, then this machine's";
  }
}

// The mount each path lies on, found in the kernel's mount table as on a
// kernel before statx told it, is the one statx tells: a bind mount of the
// same file system, a tmpfs at a name with a space, two tmpfs mounted one
// over the other, and a symbolic link, which lies where it is, whatever it
// leads to.
TEST(RealMounts, TheMountTableTellsTheMountsStatxTells) {
  if (!own_mount_namespace()) GTEST_SKIP() << "no mount namespace of its own: not root, or no right to mount";
  ScratchDir dir;
  const fs::path wc = dir / "wc";
  for (const char* made : {"wc/.glimmerwick", "wc/layers", "wc/my layers", "bound/old"}) {
    fs::create_directories(dir / made);
  }
  if (::mount((dir / "bound").c_str(), (wc / "layers").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount("tmpfs", (wc / "my layers").c_str(), "tmpfs", 0, nullptr) != 0 ||
      ::mount("tmpfs", (wc / "layers/old").c_str(), "tmpfs", 0, nullptr) != 0 ||
      ::mount("tmpfs", (wc / "layers/old").c_str(), "tmpfs", 0, nullptr) != 0) {
    GTEST_SKIP() << "cannot mount";
  }
  dir.write("wc/layers/a.toml", "a\n");
  dir.write("wc/layers/old/c.toml", "c\n");
  fs::create_directory_symlink("layers", wc / "link");
  std::map<fs::path, std::uint64_t> ids;
  for (const fs::path& path : {wc, wc / ".glimmerwick", wc / "layers", wc / "layers/a.toml", wc / "layers/old",
                               wc / "layers/old/c.toml", wc / "my layers", wc / "link", wc / "layers/old/.."}) {
    std::uint64_t told = 0;
    ASSERT_EQ(real_file_system().mount_id(path, told), 0) << path;
    std::uint64_t found = 0;
    ASSERT_EQ(mount_id_from_mount_table(path, found), 0) << path;
    EXPECT_EQ(found, told) << path;
    ids[path] = found;
  }
  EXPECT_NE(ids[wc / "layers"], ids[wc]);
  EXPECT_NE(ids[wc / "layers/old"], ids[wc / "layers"]);
  EXPECT_EQ(ids[wc / "link"], ids[wc]);
  ::umount2((wc / "layers").c_str(), MNT_DETACH);
  ::umount2((wc / "my layers").c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace wick
