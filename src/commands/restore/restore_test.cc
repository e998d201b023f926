// `restore` in process against scripted replies: which file it asks for
// and that nothing is written unless every file came. The replies of each
// kind (absent file, unknown revision, refusals, bytes that are not UTF-8)
// are checked end to end in restore_scenario_test.cc; a restore stopped
// half way in spec/interrupted_commands_test.cc.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/testing/family_line.h"
#include "core/testing/temp_dir.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

// Method and target as the cases list them; the slash inside the query value is encoded as %2F.
const char* const kFileA = "GET /api/v1/spec/revisions/2/files?path=layers%2Fa.toml";
const char* const kFileB = "GET /api/v1/spec/revisions/2/files?path=layers%2Fb.toml";

struct RestoreCase {
  FamilyCase run;
  // The directory below the working copy the command runs in.
  std::string subdir;
  // What layers/a.toml and layers/b.toml must hold after the run, whether it succeeded or not.
  std::string a;
  std::string b;
};

TEST(RestoreCommand, WhatIsAskedAndWhatIsWritten) {
  // In the last case the first file arrives and the second gets 418, so the second is requested
  // again without the accept header, which is why it is listed twice. The 403 to that request
  // becomes the error, and the first file, though fetched, is not written.
  const std::vector<RestoreCase> cases = {
      {{.name = "a path typed in a subdirectory is asked for from the root",
        .args = {"--revision", "2", "a.toml"},
        .replies = {{200, "a at 2\n"}},
        .requests = {kFileA},
        .out = "restored layers/a.toml from r2\n"},
       "layers",
       "a at 2\n",
       "b\n"},
      {{.name = "each file is asked for in the order given",
        .args = {"--revision", "2", "layers/a.toml", "layers/b.toml"},
        .replies = {{200, "a at 2\n"}, {200, "b at 2\n"}},
        .requests = {kFileA, kFileB},
        .out = "restored layers/a.toml from r2\nrestored layers/b.toml from r2\n"},
       "",
       "a at 2\n",
       "b at 2\n"},
      {{.name = "a refusal of the second file leaves the first as it was",
        .args = {"--revision", "2", "layers/a.toml", "layers/b.toml"},
        .replies = {{200, "a at 2\n"}, {418, ""}, {403, R"({"title": "Forbidden", "detail": "no"})"}},
        .requests = {kFileA, kFileB, kFileB},
        .error = "403 no"},
       "",
       "a\n",
       "b\n"},
  };
  for (const RestoreCase& c : cases) {
    // A fresh directory for each case, so no restore sees the files of an earlier one.
    TempDir dir;
    // Starts from revision 3 with contents that differ from those served for revision 2, so a
    // write is always visible.
    ASSERT_TRUE(check_out_revision(dir.path(), 3, {{"layers/a.toml", "a\n"}, {"layers/b.toml", "b\n"}},
                                   testing::no_warning_expected(), real_file_system())
                    .ok());
    // Copied because the case is const and its working directory is known only once the temporary
    // one exists.
    FamilyCase run = c.run;
    run.cwd = (dir.path() / c.subdir).string();
    check_family_case("restore", run);
    EXPECT_EQ(read_test_file(dir.path() / "layers/a.toml"), c.a) << c.run.name;
    EXPECT_EQ(read_test_file(dir.path() / "layers/b.toml"), c.b) << c.run.name;
    // The base copy keeps the checked-out content even where the working file was replaced.
    EXPECT_EQ(read_test_file(dir.path() / ".glimmerwick/base/layers/a.toml"), "a\n") << c.run.name;
  }
}

// The good path comes first in the list, yet it isn't requested either: links are checked for all
// paths before fetching starts.
TEST(RestoreCommand, ALinkInThePathIsRefusedBeforeAnyRequest) {
  TempDir dir;
  TempDir elsewhere;
  ASSERT_TRUE(
      check_out_revision(dir.path(), 3, {{"layers/a.toml", "a\n"}}, testing::no_warning_expected(), real_file_system())
          .ok());
  std::filesystem::create_directories(elsewhere.path() / "x");
  // The link sits inside the working copy and leads out of it. By name routes/r.toml passes as a
  // spec path, so it is the link check that must stop it.
  std::filesystem::create_directory_symlink(elsewhere.path() / "x", dir.path() / "routes");
  // No replies or requests are listed, as the command should fail before it contacts the server.
  check_family_case("restore", {.name = "a linked directory",
                                .args = {"--revision", "2", "layers/a.toml", "routes/r.toml"},
                                .error = (dir.path() / "routes").string() + " is a symbolic link",
                                .cwd = dir.path().string()});
  // Nothing may have been written through the link.
  EXPECT_FALSE(std::filesystem::exists(elsewhere.path() / "x/r.toml"));
}

}  // namespace
}  // namespace wick
