// The working copy's list of its own files is what it writes: a working
// copy taken through every command's kind of change, killed and damaged
// on the way, holds in `.glimmerwick` nothing the list lacks, and every
// file the list names.
#include "workcopy/working_copy_files.h"

#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/overlay.h"
#include "workcopy/testing/next_second.h"
#include "workcopy/testing/scratch_dir.h"
#include "workcopy/testing/update_warnings.h"
#include "workcopy/update_leftovers.h"
#include "workcopy/working_copy_update.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// The listed file `relative` (below the root) is: itself, or for a
// numbered one its name with "-2", "-3" ... after it.
const WorkingCopyFile* listed_as(const std::string& relative) {
  for (const WorkingCopyFile& file : kWorkingCopyFiles) {
    const std::string_view name = file.relative;
    if (relative == name) return &file;
    if (!file.numbered || !relative.starts_with(name) || relative.size() < name.size() + 2) continue;
    const std::string_view number = std::string_view(relative).substr(name.size() + 1);
    if (relative[name.size()] == '-' && number.find_first_not_of("0123456789") == std::string_view::npos) {
      return &file;
    }
  }
  return nullptr;
}

// Keeps what is saved to `path` as the update switches it.
UpdateStepHook save_at_switch(const ScratchDir& dir, const std::string& path) {
  return [&dir, path](std::string_view step) {
    if (step == "switch " + path) dir.write(path, "saved meanwhile\n");
    return StepAction::Go;
  };
}

TEST(WorkingCopyFiles, EveryFileItKeepsIsListedAndEveryListedOneIsKept) {
  ScratchDir dir;
  const NoteSink warn = testing::no_warning_expected();
  ASSERT_TRUE(check_out_revision(dir.path(), 1, {{"layers/a.toml", "a1\n"}}, warn, real_file_system()).ok());
  auto opened = open_working_copy(dir.path(), WorkingCopyAccess::Write, {}, real_file_system());
  ASSERT_TRUE(opened.ok()) << opened.error().to_string();
  // What status and diff refresh, once the files are older than their
  // walk, and an import's record.
  testing::wait_for_next_second();
  ASSERT_TRUE(working_copy_changes(opened->wc, real_file_system(), &opened->lock).ok());
  WorkingCopyUpdate imported{"import of 0 file(s)", SaveGuard::replaced_by_request()};
  imported.import_record = "{}\n";
  ASSERT_TRUE(apply_working_copy_update(dir.path(), imported, warn, real_file_system()).ok());
  // A save kept beside its target; then one more, with the record damaged.
  ASSERT_TRUE(check_out_revision(dir.path(), 2, {{"layers/a.toml", "a2\n"}}, warn, real_file_system(), std::nullopt,
                                 save_at_switch(dir, "layers/a.toml"))
                  .ok());
  dir.write(kKeptSavesRelative, "{\"kept\":");
  ASSERT_TRUE(check_out_revision(dir.path(), 3, {{"layers/a.toml", "a3\n"}}, warn, real_file_system(), std::nullopt,
                                 save_at_switch(dir, "layers/a.toml"))
                  .ok());
  // A change set whose creation is under way, and a pull killed half way.
  ASSERT_TRUE(begin_pending_submit(opened->wc, "/api/v1/change-sets", "key-1", real_file_system()).ok());
  const UpdateStepHook kill = [](std::string_view step) {
    return step == "write layers/a.toml" ? StepAction::Stop : StepAction::Go;
  };
  ASSERT_FALSE(
      check_out_revision(dir.path(), 4, {{"layers/a.toml", "a4\n"}}, warn, real_file_system(), std::nullopt, kill)
          .ok());

  std::set<std::string> seen;
  const fs::path records = dir / kMarkerDir;
  for (const auto& entry : fs::directory_iterator(records)) {
    const std::string name = entry.path().filename().string();
    // Described with the journal, whose new files it holds.
    if (is_stage_name(name)) continue;
    const std::string relative = std::string(kMarkerDir) + "/" + name;
    const WorkingCopyFile* file = listed_as(relative);
    ASSERT_NE(file, nullptr) << relative << " is kept but not listed";
    EXPECT_EQ(file->directory, entry.is_directory()) << relative;
    seen.insert(file->relative);
  }
  seen.insert(kMarkerDir);
  for (const WorkingCopyFile& file : kWorkingCopyFiles) {
    EXPECT_TRUE(seen.contains(file.relative)) << file.relative << " is listed but was not kept";
  }
}

}  // namespace
}  // namespace wick
