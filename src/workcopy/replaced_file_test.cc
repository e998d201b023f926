/*
 * Checks the classification on real files in scratch directories, then the exact wording of the
 * refusal. One table pairs target and base contents; a second test covers targets that are not
 * regular files.
 */
#include "workcopy/replaced_file.h"

#include <optional>

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// The new content is "new\n" in each row. "odd\n" and "old\n" are also 4 bytes long, so only
// comparing bytes tells them apart, while "old and more\n" already differs from its base by size.
TEST(ReplacementOf, WhatTheTargetHoldsAgainstTheNewContentAndTheBaseCopy) {
  struct Case {
    const char* name;
    std::optional<std::string> target;  // nullopt: no file
    std::optional<std::string> base;    // nullopt: not in the base copy
    bool in_working_copy;
    Replacement want;
  };
  // The empty file is not Same, since 0 bytes differ from 4, but it equals its empty base file.
  // The last row repeats the contents of the Unchanged row and differs only in passing no base
  // directory.
  const Case cases[] = {
      {"no file", std::nullopt, "b\n", true, Replacement::Nothing},
      {"already the new content", "new\n", "old\n", true, Replacement::Same},
      {"already the new content, outside a working copy", "new\n", std::nullopt, false, Replacement::Same},
      {"as the base revision has it", "old\n", "old\n", true, Replacement::Unchanged},
      {"changed since the base revision, same size", "odd\n", "old\n", true, Replacement::LocalWork},
      {"changed since the base revision, longer", "old and more\n", "old\n", true, Replacement::LocalWork},
      {"new since the base revision", "mine\n", std::nullopt, true, Replacement::LocalWork},
      {"the new content with one more byte", "new\n\n", std::nullopt, true, Replacement::LocalWork},
      {"an empty file in the base copy", "", "", true, Replacement::Unchanged},
      {"outside a working copy anything else is the user's", "old\n", "old\n", false, Replacement::LocalWork},
  };
  for (const Case& c : cases) {
    // A new directory for each row keeps the files of one row out of the next.
    ScratchDir dir;
    if (c.target) dir.write("layers/a.toml", *c.target);
    if (c.base) dir.write(".glimmerwick/base/layers/a.toml", *c.base);
    // The base file may exist on disk even when the row is outside a working copy; the empty path
    // alone makes it count as absent.
    const std::filesystem::path base = c.in_working_copy ? dir / ".glimmerwick/base" : std::filesystem::path();
    auto got = replacement_of(dir.path(), base, "layers/a.toml", "new\n", real_file_system());
    ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
    EXPECT_EQ(*got, c.want) << c.name;
  }
}

TEST(ReplacementOf, ALinkOrADirectoryIsLeftToTheWriterToRefuse) {
  ScratchDir dir;
  // The link's destination holds exactly the new content, so following the link would give Same
  // instead of Nothing.
  dir.write("elsewhere.toml", "new\n");
  // This also creates `layers`, which the link below needs as its parent.
  std::filesystem::create_directories(dir / "layers/d.toml");
  std::filesystem::create_symlink(dir / "elsewhere.toml", dir / "layers/l.toml");
  for (const char* path : {"layers/d.toml", "layers/l.toml"}) {
    auto got = replacement_of(dir.path(), dir / ".glimmerwick/base", path, "new\n", real_file_system());
    ASSERT_TRUE(got.ok()) << path;
    EXPECT_EQ(*got, Replacement::Nothing) << path;
  }
}

TEST(LocalWorkRefusal, NamesEveryFileAndTheWayOn) {
  EXPECT_EQ(local_work_refusal({"layers/a.toml"}, "import with another --prefix").to_string(),
            "refusing to replace layers/a.toml: it is new or changed since the base revision, and its content is "
            "found nowhere else; import with another --prefix, or remove the file first");
  EXPECT_EQ(local_work_refusal({"a.toml", "b.toml"}, "import under another NAME").to_string(),
            "refusing to replace 2 files that are new or changed since the base revision, and whose content is "
            "found nowhere else: a.toml, b.toml; import under another NAME, or remove the files first");
}

}  // namespace
}  // namespace wick
