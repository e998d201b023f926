#include "workcopy/kept_save_record.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

const RecordedKeptSave kWeb{{"layers/web.toml", "layers/web.toml.saved-during-pull", "pull"}, ".stage-Ab12cd"};
const RecordedKeptSave kDb{{"layers/db.toml", "layers/db.toml.saved-during-restore-2", "restore"}, ".stage-Xy34zw"};
const RecordedKeptSave kTop{{"a.toml", "a.toml.saved-during-rebase", "rebase"}, ".stage-Ab12cd"};

TEST(KeptSaveRecordTest, WrittenTextReadsBack) {
  const std::vector<RecordedKeptSave> entries = {kDb, kTop, kWeb};
  const std::string text = kept_save_record_text({kWeb, kTop, kDb});
  EXPECT_TRUE(text.ends_with("}\n"));
  auto again = parse_kept_save_record(text);
  ASSERT_TRUE(again.ok()) << again.error().to_string();
  EXPECT_EQ(*again, (std::vector<RecordedKeptSave>{kTop, kDb, kWeb}));
  EXPECT_EQ(kept_save_record_text({}), "{\"kept\":[]}\n");
}

// The record names files that status and diff print and look at: only a
// kept file beside its own target, named by the command that kept it.
TEST(KeptSaveRecordTest, OnlyKeptFilesBesideTheirTargetsRead) {
  const auto item = [](std::string path, std::string kept_as, std::string running, std::string stage) {
    return "{\"kept_as\":\"" + kept_as + "\",\"path\":\"" + path + "\",\"running\":\"" + running + "\",\"stage\":\"" +
           stage + "\"}";
  };
  const auto entry = [&](std::string path, std::string kept_as, std::string running, std::string stage) {
    return "{\"kept\":[" + item(path, kept_as, running, stage) + "]}";
  };
  const std::string once = item("a.toml", "a.toml.saved-during-pull", "pull", ".stage-Ab12cd");
  struct Row {
    std::string name;
    std::string text;
  };
  const std::vector<Row> refused = {
      {"not JSON", "{\"kept\":["},
      {"no list", "{\"kept\":{}}"},
      {"another directory", entry("layers/a.toml", "other/a.toml.saved-during-pull", "pull", ".stage-Ab12cd")},
      {"a climbing name", entry("layers/a.toml", "layers/../a.toml.saved-during-pull", "pull", ".stage-Ab12cd")},
      {"a hidden name", entry("layers/a.toml", "layers/.a.toml.saved-during-pull", "pull", ".stage-Ab12cd")},
      {"the target itself", entry("layers/a.toml", "layers/a.toml", "pull", ".stage-Ab12cd")},
      {"another command's suffix",
       entry("layers/a.toml", "layers/a.toml.saved-during-pull", "rebase", ".stage-Ab12cd")},
      {"no spec path", entry("../a.toml", "../a.toml.saved-during-pull", "pull", ".stage-Ab12cd")},
      {"a command word with a dash first", entry("a.toml", "a.toml.saved-during--x", "-x", ".stage-Ab12cd")},
      {"no stage name", entry("a.toml", "a.toml.saved-during-pull", "pull", "../stage")},
      {"twice", "{\"kept\":[" + once + "," + once + "]}"},
  };
  for (const Row& row : refused) {
    auto read = parse_kept_save_record(row.text);
    ASSERT_FALSE(read.ok()) << row.name;
    EXPECT_EQ(read.error().to_string(), "not a record of kept saves") << row.name;
  }
  EXPECT_TRUE(parse_kept_save_record("{\"kept\":[" + once + "]}").ok());
}

// Each kept file is recorded as it is moved; the record names only those
// still there, and the update that kept them.
TEST(KeptSaveRecordTest, RecordsWhatIsStillThere) {
  TempDir dir;
  fs::create_directories(dir.path() / ".glimmerwick");
  fs::create_directories(dir.path() / "layers");
  EXPECT_EQ(*recorded_kept_saves(dir.path()), std::vector<RecordedKeptSave>{});
  for (const RecordedKeptSave& entry : {kWeb, kDb, kTop}) {
    write_test_file(dir.path() / entry.save.kept_as, "saved\n");
    ASSERT_TRUE(record_kept_save(dir.path(), entry.save, entry.stage).ok());
  }
  EXPECT_EQ(*recorded_kept_saves(dir.path()), (std::vector<RecordedKeptSave>{kTop, kDb, kWeb}));
  EXPECT_EQ(kept_saves_of_update(*recorded_kept_saves(dir.path()), ".stage-Ab12cd"), (KeptSaves{kTop.save, kWeb.save}));

  fs::remove(dir.path() / kDb.save.kept_as);
  EXPECT_EQ(*recorded_kept_saves(dir.path()), (std::vector<RecordedKeptSave>{kTop, kWeb}));
  // A damaged record is told of, and the next kept file replaces it.
  write_test_file(dir.path() / kKeptSavesRelative, "{\"kept\":");
  auto damaged = recorded_kept_saves(dir.path());
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().to_string(),
            "reading " + (dir.path() / kKeptSavesRelative).string() + ": not a record of kept saves");
  ASSERT_TRUE(record_kept_save(dir.path(), kWeb.save, kWeb.stage).ok());
  EXPECT_EQ(*recorded_kept_saves(dir.path()), std::vector<RecordedKeptSave>{kWeb});
  // Never written through a link.
  fs::remove(dir.path() / kKeptSavesRelative);
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / kKeptSavesRelative);
  EXPECT_FALSE(record_kept_save(dir.path(), kWeb.save, kWeb.stage).ok());
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

}  // namespace
}  // namespace wick
