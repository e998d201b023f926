// The mounts inside a working copy that an update's targets lie on, told
// on every kind of file system played, and the stages an update leaves on
// them, found and removed by their record in `.glimmerwick`.
#include "workcopy/update_mounts.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/testing/failing_file_system.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/update_journal.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::PlayedFileSystem;
using testing::PlayedKind;
using testing::ScratchDir;

// The mounts `kind` plays at `layers`, as the working copy names them;
// none where it plays `.glimmerwick` on a mount of its own, which holds no
// target.
std::vector<std::string> played_mounts(const PlayedKind& kind) {
  std::vector<std::string> mounts;
  if (kind.kind == testing::FileSystemKind::MarkerMountedApart) return mounts;
  for (const std::string& below : testing::played_mount_points(kind.kind)) {
    mounts.push_back(below.empty() ? "layers" : "layers/" + below);
  }
  return mounts;
}

// The staging directory in `.glimmerwick` of the update whose mounts are
// found.
const std::string kStage = ".stage-abc123";

// A working copy with `layers` (where the kinds play their mounts), a
// directory deep in it, `layers/old`, and a sibling `layers2` whose name
// begins as the mount's does; and the update's staging directory.
void lay_out(const ScratchDir& dir) {
  for (const char* path : {".glimmerwick/base.json", "layers/a.toml", "layers/deep/b.toml", "layers/old/c.toml",
                           "layers2/d.toml", "e.toml"}) {
    dir.write(path, "x\n");
  }
  fs::create_directories(dir / ".glimmerwick" / kStage);
}

// Each mount is named by its top, whatever directory of it a target lies
// in, and only a target below it (not beside it, in a directory whose name
// begins as its does) lies on it; the deepest mount a target lies below is
// the one it is switched on.
TEST(UpdateMounts, ATargetLiesOnTheMountAboveIt) {
  const std::vector<std::string> targets = {"layers/a.toml", "layers/deep/new/x.toml", "layers/old/c.toml",
                                            "layers2/d.toml", "e.toml"};
  for (const PlayedKind& kind : testing::file_system_kinds()) {
    // There every top directory holding a target is switched apart from
    // the stage: the save rows hold it.
    if (kind.kind == testing::FileSystemKind::MarkerMountedApart) continue;
    ScratchDir dir;
    lay_out(dir);
    PlayedFileSystem played(kind.kind, dir / "layers");
    const std::vector<std::string> mounts = played_mounts(kind);
    EXPECT_EQ(mounts_of_targets(played, dir.path(), kStage, targets), mounts) << kind.name;
    UpdateJournal journal{"pull of r2", ".stage-abc123", targets, {}};
    journal.mounts = mounts;
    for (const std::string& target : targets) {
      const std::string* mount = mount_of(journal, target);
      std::string expected;
      for (const std::string& listed : mounts) {
        if (target.starts_with(listed + "/")) expected = listed;
      }
      EXPECT_EQ(mount ? *mount : "", expected) << kind.name << ", " << target;
    }
  }
}

// Every name below `dir`.
std::vector<std::string> names_below(const ScratchDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    names.push_back(entry.path().lexically_relative(dir.path()).generic_string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The kernel is asked where each directory lies for the switch: a
// directory its numbers put on the mount of `.glimmerwick` by a link of one
// file of the stage (a rename where the file system links nothing) into
// it, at most once for each; the probe leaves nothing behind, in the
// directories or in the stage.
TEST(UpdateMounts, EachDirectoryIsProbedOnceAndTheProbeLeavesNothing) {
  const std::vector<std::string> targets = {"layers/a.toml",     "layers/deep/new/x.toml", "layers/old/c.toml",
                                            "layers/old/f.toml", "layers2/d.toml",         "e.toml"};
  // layers, layers/deep, layers/old and layers2.
  const long directories = 4;
  for (const PlayedKind& kind : testing::file_system_kinds()) {
    ScratchDir dir;
    lay_out(dir);
    const std::vector<std::string> before = names_below(dir);
    PlayedFileSystem played(kind.kind, dir / "layers");
    testing::FailingFileSystem recording(played, dir.path());
    mounts_of_targets(recording, dir.path(), kStage, targets);
    const std::vector<testing::FileSystemCall>& calls = recording.changes_made();
    const fs::path probe_file = fs::path(".glimmerwick/.stage-XXXXXX/mount-probe");
    const auto probes = std::count_if(calls.begin(), calls.end(), [&](const testing::FileSystemCall& call) {
      return (call.call == "link" || call.call == "rename") && call.path == probe_file;
    });
    EXPECT_LE(probes, directories) << kind.name;
    EXPECT_EQ(names_below(dir), before) << kind.name;
  }
}

// A probe whose name could not be undone (a kill, or a failing unlink)
// leaves a name in the directory probed, which goes with the stage whose
// record names it; nothing else of the directory goes.
TEST(UpdateMounts, AProbeNotUndoneGoesWithItsStage) {
  const std::string left = "layers2/" + std::string(kMarkerDir) + kStage + ".probe";
  for (const PlayedKind& kind : testing::file_system_kinds()) {
    ScratchDir dir;
    lay_out(dir);
    PlayedFileSystem played(kind.kind, dir / "layers");
    testing::FailingFileSystem failing(played, dir.path());
    failing.fail({"", "unlink", "layers2/.glimmerwick.stage-XXXXXX.probe"}, EIO);
    mounts_of_targets(failing, dir.path(), kStage, {"layers2/d.toml"});
    // Where `.glimmerwick` is a mount of its own, the numbers tell.
    if (!failing.failed()) continue;
    ASSERT_TRUE(dir.exists(left)) << kind.name;
    remove_marker_leftovers(dir.path(), played, {});
    EXPECT_FALSE(dir.exists(left)) << kind.name;
    EXPECT_FALSE(dir.exists(std::string(kMarkerDir) + "/" + kStage)) << kind.name;
    EXPECT_EQ(dir.read("layers2/d.toml"), "x\n") << kind.name;
  }
}

TEST(UpdateMounts, ASiblingWhoseNameBeginsAsTheMountsIsNotOnIt) {
  UpdateJournal journal{"pull of r2", ".stage-abc123", {"layers/a.toml", "layers2/a.toml", "layers.toml"}, {}};
  journal.mounts = {"layers"};
  ASSERT_NE(mount_of(journal, "layers/a.toml"), nullptr);
  EXPECT_EQ(mount_of(journal, "layers2/a.toml"), nullptr);
  EXPECT_EQ(mount_of(journal, "layers.toml"), nullptr);
}

// A journal that lists no mount, written by a command that could not tell
// them: the command that completes it writes the mounts it found into the
// journal, with their stages made first, so that a kill of that command
// leaves them listed for the next.
TEST(UpdateMounts, TheMountsACompletingCommandFindsAreWrittenIntoTheJournal) {
  for (const PlayedKind& kind : testing::file_system_kinds()) {
    if (played_mounts(kind).empty()) continue;
    ScratchDir dir;
    lay_out(dir);
    PlayedFileSystem played(kind.kind, dir / "layers");
    const UpdateJournal unlisted{"pull of r2", ".stage-abc123", {"layers/a.toml", "layers/old/c.toml"}, {}};
    ASSERT_TRUE(write_update_journal(dir.path(), unlisted, played).ok());
    Result<UpdateJournal> seen = with_mounts_seen(played, dir.path(), unlisted);
    ASSERT_TRUE(seen.ok()) << kind.name << ": " << seen.error().to_string();
    EXPECT_EQ(seen->mounts, played_mounts(kind)) << kind.name;
    Result<UpdateJournal> written = read_update_journal(dir.path(), played);
    ASSERT_TRUE(written.ok()) << kind.name;
    EXPECT_EQ(written->mounts, seen->mounts) << kind.name;
    EXPECT_EQ(written->write, unlisted.write) << kind.name;
    for (const std::string& mount : seen->mounts) {
      EXPECT_TRUE(fs::is_directory(dir / mount_stage_relative(mount, ".stage-abc123"))) << kind.name << ", " << mount;
    }
    EXPECT_TRUE(check_listed_mounts(played, dir.path(), *seen).ok()) << kind.name;
  }
}

// A stage left on a mount by an update on `kind`, with its stage in
// `.glimmerwick` and the record there that finds it.
struct LeftOnMount {
  ScratchDir dir;
  PlayedFileSystem played;
  std::string stage = ".stage-abc123";

  explicit LeftOnMount(testing::FileSystemKind kind) : played(kind, dir / "layers") {
    lay_out(dir);
    UpdateJournal journal{"pull of r2", stage, {"layers/a.toml"}, {}};
    journal.mounts = {"layers"};
    fs::create_directories(dir / ".glimmerwick" / stage);
    EXPECT_TRUE(make_mount_stages(played, dir.path(), journal).ok());
    dir.write(on_mount() + "/taken/layers/a.toml", "left\n");
  }
  std::string on_mount() const { return mount_stage_relative("layers", stage); }
  std::string in_marker() const { return std::string(kMarkerDir) + "/" + stage; }
};

// The removal of leftovers removes the stage on the mount, then the one
// in `.glimmerwick`; while the mount is not mounted it removes neither,
// nor anything in the directory beneath, and it does once the mount is
// back. A record that cannot be read names no stage: the stage that holds
// it goes, rather than staying for ever.
TEST(UpdateMounts, AStageLeftOnAMountGoesWithItsLeftover) {
  for (const PlayedKind& kind : testing::file_system_kinds()) {
    if (played_mounts(kind).empty()) continue;
    {
      LeftOnMount left(kind.kind);
      remove_marker_leftovers(left.dir.path(), left.played, {});
      EXPECT_FALSE(left.dir.exists(left.on_mount())) << kind.name;
      EXPECT_FALSE(left.dir.exists(left.in_marker())) << kind.name;
    }
    {
      LeftOnMount left(kind.kind);
      fs::rename(left.dir / "layers", left.dir / "away");
      fs::create_directory(left.dir / "layers");
      fs::copy(left.dir / "away", left.dir / "layers", fs::copy_options::recursive);
      left.played.set_mounted(false);
      remove_marker_leftovers(left.dir.path(), left.played, {});
      EXPECT_TRUE(left.dir.exists(left.on_mount() + "/taken/layers/a.toml")) << kind.name << ", unmounted";
      EXPECT_TRUE(left.dir.exists(left.in_marker())) << kind.name << ", unmounted";
      fs::remove_all(left.dir / "layers");
      fs::rename(left.dir / "away", left.dir / "layers");
      left.played.set_mounted(true);
      remove_marker_leftovers(left.dir.path(), left.played, {});
      EXPECT_FALSE(left.dir.exists(left.on_mount())) << kind.name << ", mounted again";
      EXPECT_FALSE(left.dir.exists(left.in_marker())) << kind.name << ", mounted again";
    }
    {
      LeftOnMount left(kind.kind);
      left.dir.write(left_on_mounts_journal_relative(left.stage), "{\"what\": 1}\n");
      remove_marker_leftovers(left.dir.path(), left.played, {});
      EXPECT_FALSE(left.dir.exists(left.in_marker())) << kind.name << ", a damaged record";
    }
  }
}

// A link planted where the mount was: the stages are never removed
// through it, and what it leads to keeps what it holds.
TEST(UpdateMounts, NoStageIsRemovedThroughALinkAtTheMount) {
  LeftOnMount left(testing::FileSystemKind::MountInside);
  fs::rename(left.dir / "layers", left.dir / "elsewhere");
  fs::create_directory_symlink("elsewhere", left.dir / "layers");
  remove_marker_leftovers(left.dir.path(), left.played, {});
  EXPECT_TRUE(
      left.dir.exists("elsewhere/" + left.on_mount().substr(std::string("layers/").size()) + "/taken/layers/a.toml"));
}

}  // namespace
}  // namespace wick
