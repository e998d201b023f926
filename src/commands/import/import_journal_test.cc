// Imports change the working copy as one unit under its lock, and never
// replace work found nowhere else.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/testing/run_wickctl.h"
#include "commands/import/shared/import_update.h"
#include "commands/import/write_imported_layers.h"
#include "commands/testing/import_scene.h"
#include "commands/testing/journey_testdata.h"
#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "workcopy/checkout.h"
#include "workcopy/file_system.h"
#include "workcopy/import_record.h"
#include "workcopy/open_working_copy.h"
#include "workcopy/save_guard.h"
#include "workcopy/settle_working_copy.h"
#include "workcopy/testing/update_warnings.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// Every regular file below `dir`, by relative path.
std::map<std::string, std::string> import_snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file())
      files[entry.path().lexically_relative(dir).generic_string()] = read_test_file(entry.path());
  }
  return files;
}

const SpecTree kImportBase{{"layers/imported/a.toml", "a1\n"}, {"layers/imported/b.toml", "b1\n"}};

// Layers over both files of the base and a new one in a new directory.
std::vector<ImportedLayer> three_layers() {
  return {{.source = "a.conf", .path = "layers/imported/a.toml", .content = "a2\n"},
          {.source = "b.conf",
           .path = "layers/imported/b.toml",
           .content = "b2\n",
           .files = {{"routes/imported/r.toml", "r2\n"}}}};
}

const ImportSource kWebSource{"telegraf", "/hosts/web-01"};

// The plan of the import: an earlier import's layers/imported/gone.toml
// removed, the record naming the files it writes.
ImportPlan three_layers_plan() {
  const ImportSource& source = kWebSource;
  ImportPlan plan;
  for (const ImportedLayer& layer : three_layers()) {
    plan.record[layer.path] = {source, sha256_hex(layer.content), {source.input}};
    for (const ExtraFile& file : layer.files) {
      plan.record[file.path] = {source, sha256_hex(file.content), {source.input}};
    }
  }
  plan.removed = {"layers/imported/gone.toml"};
  return plan;
}

Result<KeptSaves> write_three_layers(const fs::path& root, const ImportPlan& plan, const UpdateStepHook& hook = {}) {
  return write_import_plan(root, import_targets_of(three_layers(), kWebSource), plan, "import of 3 file(s)",
                           SaveGuard::replaced_by_request(), testing::no_warning_expected(), real_file_system(), hook);
}

// The record of imports goes with the files, written and removed: a kill at
// any step leaves all of them old or all new once settled.
TEST(ImportJournal, AnImportStoppedAtAnyStepIsAllOldOrAllNewAfterSettling) {
  std::vector<std::string> steps;
  std::map<std::string, std::string> old_state, new_state;
  {
    TempDir dir;
    ASSERT_TRUE(
        check_out_revision(dir.path(), 1, kImportBase, testing::no_warning_expected(), real_file_system()).ok());
    write_test_file(dir.path() / "layers/imported/gone.toml", "g1\n");
    old_state = import_snapshot(dir.path());
    const UpdateStepHook record = [&](std::string_view step) {
      steps.emplace_back(step);
      return StepAction::Go;
    };
    ASSERT_TRUE(write_three_layers(dir.path(), three_layers_plan(), record).ok());
    new_state = import_snapshot(dir.path());
  }
  EXPECT_EQ(new_state.at("layers/imported/b.toml"), "b2\n");
  EXPECT_EQ(new_state.at("routes/imported/r.toml"), "r2\n");
  EXPECT_FALSE(new_state.contains("layers/imported/gone.toml"));
  EXPECT_EQ(new_state.at(kImportRecordRelative), import_record_text(three_layers_plan().record));
  EXPECT_FALSE(old_state.contains(kImportRecordRelative));
  const auto journal = std::find(steps.begin(), steps.end(), "journal");
  ASSERT_NE(journal, steps.end());
  for (auto step = steps.begin(); step != steps.end(); ++step) {
    TempDir dir;
    ASSERT_TRUE(
        check_out_revision(dir.path(), 1, kImportBase, testing::no_warning_expected(), real_file_system()).ok());
    write_test_file(dir.path() / "layers/imported/gone.toml", "g1\n");
    const UpdateStepHook stop = [&](std::string_view at) { return at == *step ? StepAction::Stop : StepAction::Go; };
    ASSERT_FALSE(write_three_layers(dir.path(), three_layers_plan(), stop).ok()) << *step;
    auto settled = settle_working_copy(dir.path(), real_file_system());
    ASSERT_TRUE(settled.ok()) << *step << ": " << settled.error().to_string();
    const bool journaled = step > journal;
    EXPECT_EQ(import_snapshot(dir.path()), journaled ? new_state : old_state) << *step;
    // Once the journal is set aside there is nothing to name.
    if (journaled && *step != "clean" && *step != "remove stage") {
      EXPECT_EQ(*settled, (SettledUpdates{{{"import of 3 file(s), removing 1", {}}}, {}})) << *step;
    }
  }
}

// Temporaries that imports of earlier versions left beside their layers
// go with the next import of those layers.
TEST(ImportJournal, LeftoversOfEarlierImportsGo) {
  TempDir dir;
  ASSERT_TRUE(check_out_revision(dir.path(), 1, kImportBase, testing::no_warning_expected(), real_file_system()).ok());
  write_test_file(dir.path() / "layers/imported/.a.toml.zx81kq0plm3s.tmp", "a half written\n");
  ASSERT_TRUE(write_three_layers(dir.path(), {}).ok());
  EXPECT_FALSE(fs::exists(dir.path() / "layers/imported/.a.toml.zx81kq0plm3s.tmp"));
  EXPECT_FALSE(needs_settling(dir.path(), real_file_system()));
}

class ImportCommands : public ::testing::Test, protected ImportScene {};

void write_input(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  write_test_file(path, text);
}

// Both inputs are named telegraf.conf: the second import would land on the
// first one's layer, which is found nowhere else.
TEST_F(ImportCommands, TheSecondOfTwoImportsOfOneNameIsRefused) {
  write_input(wc / "web-01/telegraf.conf", "[[inputs.nginx]]\nurls = [\"http://localhost/status\"]\n");
  write_input(wc / "db-01/telegraf.conf", "[[inputs.postgresql]]\naddress = \"host=localhost\"\n");
  const RunResult web = wickctl.run({"import", "telegraf", "web-01", "--selector", "role=web"});
  ASSERT_EQ(web.status, 0) << web.err;
  const std::string imported = read_test_file(wc / "layers/imported/telegraf.toml");
  const RunResult db = wickctl.run({"import", "telegraf", "db-01", "--selector", "role=db"});
  EXPECT_EQ(db.status, 1);
  EXPECT_EQ(db.out, "");
  EXPECT_EQ(db.err,
            "error: refusing to replace layers/imported/telegraf.toml: it holds the import of web-01; import with "
            "another --prefix\n");
  EXPECT_EQ(read_test_file(wc / "layers/imported/telegraf.toml"), imported);
  const RunResult beside =
      wickctl.run({"import", "telegraf", "db-01", "--selector", "role=db", "--prefix", "layers/db"});
  EXPECT_EQ(beside.status, 0) << beside.err;
}

// A layer the working copy's own reader would refuse is never written.
TEST_F(ImportCommands, ALayerBeyondTheSpecFileLimitsIsRefused) {
  std::string conf;
  for (int i = 0; i < 2000; ++i) {
    conf += "[[inputs.exec]]\ncommands = [\"/bin/c" + std::to_string(i) + "\"]\ntimeout = \"5s\"\n" +
            "data_format = \"influx\"\nname_suffix = \"_" + std::to_string(i) + "\"\n\n";
  }
  write_input(wc / "in/telegraf.conf", conf);
  const RunResult r = wickctl.run({"import", "telegraf", "in"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "error: refusing to import telegraf.conf: layers/imported/telegraf.toml would be beyond a spec file "
            "limit: more than 10000 keys; import a directory of smaller files\n");
  EXPECT_FALSE(fs::exists(wc / "layers"));
}

// `journey import-chrome` writes into the working copy under its lock, as
// every other writer does: it waits for the holder, then gives up.
TEST_F(ImportCommands, JourneyImportChromeWaitsForTheWorkingCopyLock) {
  write_test_file(wc / "rec.json", journey_testdata("plain_recording.json"));
  {
    auto holder = open_working_copy(wc, WorkingCopyAccess::Write, {}, real_file_system());
    ASSERT_TRUE(holder.ok()) << holder.error().to_string();
    const RunResult busy = wickctl.run({"journey", "import-chrome", "search", "rec.json", "--owner", "web"});
    EXPECT_EQ(busy.status, 1);
    EXPECT_EQ(busy.out, "");
    EXPECT_EQ(busy.err, "error: another wickctl is changing this working copy\n");
    EXPECT_FALSE(fs::exists(wc / "journeys"));
  }
  const RunResult after = wickctl.run({"journey", "import-chrome", "search", "rec.json", "--owner", "web"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_TRUE(fs::exists(wc / "journeys/search.toml"));
}

}  // namespace
}  // namespace wick
