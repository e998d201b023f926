#include "workcopy/kept_save_record.h"

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "workcopy/file_system.h"
#include "workcopy/kept_save.h"
#include "workcopy/working_copy.h"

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
      // Status prints the name: a line of the record's choosing, or a
      // terminal's escape sequence, would reach the terminal.
      {"a line feed in the name",
       entry("a.toml", "a.toml.saved-during-pull\\nerror: run wickctl login", "pull", ".stage-Ab12cd")},
      {"an escape in the name", entry("a.toml", "a.toml.saved-during-pull\\u001b[2J", "pull", ".stage-Ab12cd")},
      {"a C1 control in the name", entry("a.toml", "a.toml.saved-during-pull\\u009b1m", "pull", ".stage-Ab12cd")},
      {"a delete in the name", entry("a.toml", "a.toml.saved-during-pull\\u007f", "pull", ".stage-Ab12cd")},
  };
  for (const Row& row : refused) {
    auto read = parse_kept_save_record(row.text);
    EXPECT_EQ(read.ok() ? "<read>" : read.error().to_string(), "not a record of kept saves") << row.name;
  }
  EXPECT_TRUE(parse_kept_save_record("{\"kept\":[" + once + "]}").ok());
}

// Each kept file is recorded as it is moved; the record names only those
// still there, and the update that kept them.
TEST(KeptSaveRecordTest, RecordsWhatIsStillThere) {
  TempDir dir;
  fs::create_directories(dir.path() / ".glimmerwick");
  fs::create_directories(dir.path() / "layers");
  EXPECT_EQ(*recorded_kept_saves(dir.path(), real_file_system()), std::vector<RecordedKeptSave>{});
  for (const RecordedKeptSave& entry : {kWeb, kDb, kTop}) {
    write_test_file(dir.path() / entry.save.kept_as, "saved\n");
    ASSERT_TRUE(record_kept_save(dir.path(), entry.save, entry.stage, real_file_system()).ok());
  }
  EXPECT_EQ(*recorded_kept_saves(dir.path(), real_file_system()), (std::vector<RecordedKeptSave>{kTop, kDb, kWeb}));
  EXPECT_EQ(kept_saves_of_update(*recorded_kept_saves(dir.path(), real_file_system()), ".stage-Ab12cd"),
            (KeptSaves{kTop.save, kWeb.save}));

  fs::remove(dir.path() / kDb.save.kept_as);
  EXPECT_EQ(*recorded_kept_saves(dir.path(), real_file_system()), (std::vector<RecordedKeptSave>{kTop, kWeb}));
  // A damaged record is told of.
  write_test_file(dir.path() / kKeptSavesRelative, "{\"kept\":");
  auto damaged = recorded_kept_saves(dir.path(), real_file_system());
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().to_string(),
            "reading " + (dir.path() / kKeptSavesRelative).string() + ": not a record of kept saves");
  // Never written through a link.
  fs::remove(dir.path() / kKeptSavesRelative);
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / kKeptSavesRelative);
  EXPECT_FALSE(record_kept_save(dir.path(), kWeb.save, kWeb.stage, real_file_system()).ok());
  EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

// A second save kept at a target whose first kept file is still there:
// the record goes on naming the first as it was, beside the second.
TEST(KeptSaveRecordTest, ASecondSaveAtOneTargetKeepsTheFirstNamed) {
  TempDir dir;
  fs::create_directories(dir.path() / ".glimmerwick");
  fs::create_directories(dir.path() / "layers");
  const RecordedKeptSave second{{kWeb.save.path, kWeb.save.kept_as + "-2", "pull"}, ".stage-Qw12er"};
  for (const RecordedKeptSave& entry : {kWeb, second}) {
    write_test_file(dir.path() / entry.save.kept_as, "saved\n");
    ASSERT_TRUE(record_kept_save(dir.path(), entry.save, entry.stage, real_file_system()).ok());
  }
  EXPECT_EQ(*recorded_kept_saves(dir.path(), real_file_system()), (std::vector<RecordedKeptSave>{kWeb, second}));
}

// Anything but a file at the record's place is no record that a kept save
// could set aside: every update that may keep one stops there, and status
// and diff list none, until the operator removes it. Whoever meets it says
// what to remove; a file there that does not read is set aside instead.
TEST(KeptSaveRecordTest, SomethingElseAtTheRecordsPlaceSaysWhatToRemove) {
  struct Row {
    std::string name;
    std::function<void(const fs::path& place)> plant;
    std::string found;
  };
  const std::vector<Row> rows = {
      {"a directory", [](const fs::path& place) { fs::create_directory(place); }, " is not a regular file"},
      {"a symbolic link", [](const fs::path& place) { fs::create_symlink(place.parent_path() / "elsewhere", place); },
       " is a symbolic link"},
      {"a FIFO", [](const fs::path& place) { ASSERT_EQ(::mkfifo(place.c_str(), 0600), 0); }, " is not a regular file"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    fs::create_directories(dir.path() / ".glimmerwick");
    fs::create_directories(dir.path() / "layers");
    write_test_file(dir.path() / kWeb.save.kept_as, "saved\n");
    const fs::path place = dir.path() / kKeptSavesRelative;
    row.plant(place);
    const std::string refused =
        place.string() + row.found +
        "\nOnly the record of the files kept beside their targets, a file, belongs there: an update that may keep one "
        "stops until it can write the record, and status and diff list none. Remove it once it holds nothing you "
        "need; the next kept save writes the record anew.";
    const Status checked = check_kept_save_record_place(dir.path(), real_file_system());
    EXPECT_EQ(checked.ok() ? "<checked>" : checked.error().to_string(), refused) << row.name;
    const auto read = recorded_kept_saves(dir.path(), real_file_system());
    ASSERT_FALSE(read.ok()) << row.name;
    EXPECT_EQ(read.error().to_string(), refused) << row.name;
    EXPECT_EQ(read.error().cause<UnreadableKeptSaveRecord>(), nullptr) << row.name;
    const Status recorded = record_kept_save(dir.path(), kWeb.save, kWeb.stage, real_file_system());
    EXPECT_EQ(recorded.ok() ? "<recorded>" : recorded.error().to_string(),
              "recording layers/web.toml.saved-during-pull, which is to keep what was saved to layers/web.toml while "
              "the pull ran: " +
                  refused)
        << row.name;
    EXPECT_TRUE(unreadable_kept_save_records(dir.path(), real_file_system()).empty()) << row.name;
  }
  // A file there that does not read is the one the next kept save sets
  // aside.
  TempDir dir;
  fs::create_directories(dir.path() / kMarkerDir);
  write_test_file(dir.path() / kKeptSavesRelative, "{\"kept\":");
  const auto damaged = recorded_kept_saves(dir.path(), real_file_system());
  ASSERT_FALSE(damaged.ok());
  EXPECT_NE(damaged.error().cause<UnreadableKeptSaveRecord>(), nullptr);
}

// A record that cannot be read names kept files no command could list
// again once it is overwritten: the next kept save sets it aside, bytes
// and all, under a name that says why, and starts a record of its own. A
// second one takes the next name.
TEST(KeptSaveRecordTest, ARecordThatCannotBeReadIsSetAsideNotOverwritten) {
  const std::string whole = kept_save_record_text({kTop, kDb});
  std::string two_mib = whole;
  two_mib.insert(two_mib.size() - 2, std::string(std::size_t{2} << 20, ' '));
  std::string sixty_mib = whole;
  sixty_mib.insert(sixty_mib.size() - 2, std::string(std::size_t{60} << 20, ' '));
  struct Row {
    std::string name;
    std::string bytes;
  };
  const std::vector<Row> rows = {
      {"garbage", "\x89PNG\r\n\x1a\n\xff\xfe"},
      {"truncated", whole.substr(0, whole.size() / 2)},
      {"2 MiB", two_mib},
      {"60 MiB", sixty_mib},
      {"a name with a line feed",
       R"({"kept":[{"kept_as":"a.toml.saved-during-pull\nerror: x","path":"a.toml","running":"pull",)"
       R"("stage":".stage-Ab12cd"}]})"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    fs::create_directories(dir.path() / ".glimmerwick");
    fs::create_directories(dir.path() / "layers");
    for (const RecordedKeptSave& entry : {kTop, kDb, kWeb}) write_test_file(dir.path() / entry.save.kept_as, "saved\n");
    const fs::path record = dir.path() / kKeptSavesRelative;
    const fs::path aside = dir.path() / kUnreadableKeptSavesRelative;
    write_test_file(record, row.bytes);
    ASSERT_FALSE(recorded_kept_saves(dir.path(), real_file_system()).ok()) << row.name;

    const Status recorded = record_kept_save(dir.path(), kWeb.save, kWeb.stage, real_file_system());
    ASSERT_TRUE(recorded.ok()) << row.name << ": " << recorded.error().to_string();
    EXPECT_TRUE(read_test_file(aside) == row.bytes) << row.name;
    EXPECT_EQ(*recorded_kept_saves(dir.path(), real_file_system()), std::vector<RecordedKeptSave>{kWeb}) << row.name;
    EXPECT_EQ(unreadable_kept_save_records(dir.path(), real_file_system()), std::vector<fs::path>{aside}) << row.name;

    write_test_file(record, row.bytes);
    ASSERT_TRUE(record_kept_save(dir.path(), kDb.save, kDb.stage, real_file_system()).ok()) << row.name;
    EXPECT_TRUE(read_test_file(aside) == row.bytes) << row.name;
    EXPECT_TRUE(read_test_file(fs::path(aside.string() + "-2")) == row.bytes) << row.name;
    EXPECT_EQ(*recorded_kept_saves(dir.path(), real_file_system()), std::vector<RecordedKeptSave>{kDb}) << row.name;
    EXPECT_EQ(unreadable_kept_save_records(dir.path(), real_file_system()),
              (std::vector<fs::path>{aside, aside.string() + "-2"}))
        << row.name;
  }
}

}  // namespace
}  // namespace wick
