#include "workcopy/file_system_abilities.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "workcopy/testing/failing_file_system.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::FileSystemKind;
using testing::PlayedFileSystem;
using testing::ScratchDir;

// What each kind of file system is found able to do, tried in a directory
// of it: the kernel refuses a rename without replacing to a name that is
// taken before any file system is asked, so only a free name tells.
TEST(FileSystemAbilitiesTest, EachKindIsFoundAbleToDoWhatItDoes) {
  struct Row {
    std::string name;
    FileSystemKind kind;
    FileSystemAbilities can;
  };
  const Row rows[] = {
      {"local", FileSystemKind::Local, {.exchange = true, .no_replace = true, .link = true, .remove_open = true}},
      {"no exchange",
       FileSystemKind::NoExchange,
       {.exchange = false, .no_replace = false, .link = true, .remove_open = true}},
      {"no link", FileSystemKind::NoLink, {.exchange = true, .no_replace = true, .link = false, .remove_open = true}},
      {"neither",
       FileSystemKind::NoExchangeNoLink,
       {.exchange = false, .no_replace = false, .link = false, .remove_open = true}},
      {"FUSE", FileSystemKind::Fuse, {.exchange = false, .no_replace = false, .link = true, .remove_open = false}},
      {"a FUSE view",
       FileSystemKind::FuseView,
       {.exchange = false, .no_replace = false, .link = true, .remove_open = false}},
      // Asked where the stage lies, outside the mount.
      {"a mount inside",
       FileSystemKind::MountInside,
       {.exchange = true, .no_replace = true, .link = true, .remove_open = true}},
  };
  for (const Row& row : rows) {
    ScratchDir dir;
    PlayedFileSystem played(row.kind, dir / "layers");
    std::filesystem::create_directories(dir / ".glimmerwick/.stage-Ab12cd");
    const FileSystemAbilities can = probe_abilities(played, dir / ".glimmerwick/.stage-Ab12cd");
    const std::string& trace = row.name;
    EXPECT_EQ(can.exchange, row.can.exchange) << trace;
    EXPECT_EQ(can.no_replace, row.can.no_replace) << trace;
    EXPECT_EQ(can.link, row.can.link) << trace;
    EXPECT_EQ(can.remove_open, row.can.remove_open) << trace;
    // Nothing of the probe is left once what FUSE holds is closed.
    played.hidden_files();
    EXPECT_TRUE(std::filesystem::is_empty(dir / ".glimmerwick/.stage-Ab12cd")) << trace;
  }
  // A directory that is not there tells nothing.
  ScratchDir dir;
  EXPECT_EQ(probe_abilities(real_file_system(), dir / "gone"), FileSystemAbilities{});
}

// File systems refuse renameat2's flags with whichever error they were
// written to: none of them is taken for an exchange or a rename that
// replaces nothing.
TEST(FileSystemAbilitiesTest, FlagsRefusedWithAnyErrorAreNotAbilities) {
  for (const int refusal : {EINVAL, EOPNOTSUPP, ENOSYS, EPERM}) {
    ScratchDir dir;
    testing::FailingFileSystem refusing(real_file_system());
    refusing.refuse_rename_flags_with(refusal);
    std::filesystem::create_directories(dir / ".glimmerwick/.stage-Ab12cd");
    const FileSystemAbilities can = probe_abilities(refusing, dir / ".glimmerwick/.stage-Ab12cd");
    EXPECT_FALSE(can.exchange) << refusal;
    EXPECT_FALSE(can.no_replace) << refusal;
    EXPECT_TRUE(can.link) << refusal;
    EXPECT_TRUE(std::filesystem::is_empty(dir / ".glimmerwick/.stage-Ab12cd")) << refusal;
  }
}

}  // namespace
}  // namespace wick
