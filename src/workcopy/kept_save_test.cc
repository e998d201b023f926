#include "workcopy/kept_save.h"

#include <gtest/gtest.h>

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
    auto kept = keep_save_beside(dir.path(), kTarget, "pull");
    ASSERT_TRUE(kept.ok()) << kept.error().to_string();
    ASSERT_TRUE(kept->has_value()) << kept_as;
    EXPECT_EQ(**kept, (KeptSave{kTarget, kept_as, "pull"}));
    EXPECT_FALSE(dir.exists(kTarget));
  }
  for (const std::string& kept_as :
       {"layers/a.toml.saved-during-pull", "layers/a.toml.saved-during-pull-2", "layers/a.toml.saved-during-pull-3"}) {
    EXPECT_EQ(dir.read(kept_as), kept_as);
  }
  auto nothing = keep_save_beside(dir.path(), kTarget, "pull");
  ASSERT_TRUE(nothing.ok()) << nothing.error().to_string();
  EXPECT_FALSE(nothing->has_value());
  EXPECT_EQ(kept_save_warning({kTarget, "layers/a.toml.saved-during-rebase", "rebase"}),
            "warning: layers/a.toml changed while the rebase ran: the changed file is kept as "
            "layers/a.toml.saved-during-rebase");
}

}  // namespace
}  // namespace wick
