#include "workcopy/kept_save.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/unicode.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// Each save kept beside one target takes a name of its own; none replaces
// another, and what is no longer there is not kept.
TEST(KeptSave, EachKeptFileTakesANameOfItsOwn) {
  ScratchDir dir;
  const char* kTarget = "layers/a.toml";
  for (const std::string& kept_as :
       {"layers/a.toml.saved-during-pull", "layers/a.toml.saved-during-pull-2", "layers/a.toml.saved-during-pull-3"}) {
    dir.write(kTarget, kept_as);
    auto kept = keep_save_beside(dir.path(), kTarget, "pull", real_file_system(), {});
    ASSERT_TRUE(kept.ok()) << kept.error().to_string();
    ASSERT_TRUE(kept->has_value()) << kept_as;
    EXPECT_EQ(**kept, (KeptSave{kTarget, kept_as, "pull"}));
    EXPECT_FALSE(dir.exists(kTarget));
  }
  for (const std::string& kept_as :
       {"layers/a.toml.saved-during-pull", "layers/a.toml.saved-during-pull-2", "layers/a.toml.saved-during-pull-3"}) {
    EXPECT_EQ(dir.read(kept_as), kept_as);
  }
  auto nothing = keep_save_beside(dir.path(), kTarget, "pull", real_file_system(), {});
  ASSERT_TRUE(nothing.ok()) << nothing.error().to_string();
  EXPECT_FALSE(nothing->has_value());
}

// A target whose name leaves no room for the suffix within a file name's
// 255 bytes is kept under its name cut short, between characters: the
// save is kept, never stuck behind a name the file system refuses.
TEST(KeptSave, ALongNameIsCutToLeaveRoomForTheSuffix) {
  struct Case {
    const char* what;
    std::string name;  // the target's file name
    std::string dir = "layers";
  };
  // 240 + 5 bytes, where a cut by bytes alone would split a character.
  std::string umlauts;
  for (int i = 0; i < 120; ++i) umlauts += "\xc3\xa4";
  const Case cases[] = {
      {"ASCII", std::string(245, 'a') + ".toml"},
      {"two-byte characters", umlauts + ".toml"},
      // Longer than a name itself: the cut is the file name's alone.
      {"below a long directory", std::string(245, 'a') + ".toml", "layers/" + std::string(240, 'd')},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    const std::string target = c.dir + "/" + c.name;
    std::vector<std::string> kept_names;
    for (int n = 0; n < 2; ++n) {
      dir.write(target, "saved " + std::to_string(n));
      auto kept = keep_save_beside(dir.path(), target, "rebase", real_file_system(), {});
      ASSERT_TRUE(kept.ok()) << c.what << ": " << kept.error().to_string();
      ASSERT_TRUE(kept->has_value()) << c.what;
      const std::string name = std::filesystem::path((*kept)->kept_as).filename().string();
      EXPECT_LE(name.size(), 255u) << c.what;
      EXPECT_TRUE(is_valid_utf8(name)) << c.what;
      EXPECT_TRUE((*kept)->kept_as.starts_with(c.dir + "/" + c.name.substr(0, 100))) << c.what;
      EXPECT_EQ(std::filesystem::path((*kept)->kept_as).parent_path(), c.dir) << c.what;
      EXPECT_NE(name.find(".saved-during-rebase"), std::string::npos) << c.what;
      EXPECT_EQ(dir.read((*kept)->kept_as), "saved " + std::to_string(n)) << c.what;
      kept_names.push_back((*kept)->kept_as);
    }
    EXPECT_NE(kept_names[0], kept_names[1]) << c.what;
    EXPECT_FALSE(dir.exists(target)) << c.what;
  }
}

}  // namespace
}  // namespace wick
