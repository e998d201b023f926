#include "workcopy/kept_save_record.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"
#include "workcopy/kept_save.h"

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
  EXPECT_EQ(*recorded_kept_saves(dir.path()), std::vector<RecordedKeptSave>{});
  for (const RecordedKeptSave& entry : {kWeb, kDb, kTop}) {
    write_test_file(dir.path() / entry.save.kept_as, "saved\n");
    ASSERT_TRUE(record_kept_save(dir.path(), entry.save, entry.stage).ok());
  }
  EXPECT_EQ(*recorded_kept_saves(dir.path()), (std::vector<RecordedKeptSave>{kTop, kDb, kWeb}));
  EXPECT_EQ(kept_saves_of_update(*recorded_kept_saves(dir.path()), ".stage-Ab12cd"), (KeptSaves{kTop.save, kWeb.save}));

  fs::remove(dir.path() / kDb.save.kept_as);
  EXPECT_EQ(*recorded_kept_saves(dir.path()), (std::vector<RecordedKeptSave>{kTop, kWeb}));
  // A damaged record is told of.
  write_test_file(dir.path() / kKeptSavesRelative, "{\"kept\":");
  auto damaged = recorded_kept_saves(dir.path());
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().to_string(),
            "reading " + (dir.path() / kKeptSavesRelative).string() + ": not a record of kept saves");
  // Never written through a link.
  fs::remove(dir.path() / kKeptSavesRelative);
  fs::create_symlink(dir.path() / "elsewhere", dir.path() / kKeptSavesRelative);
  EXPECT_FALSE(record_kept_save(dir.path(), kWeb.save, kWeb.stage).ok());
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
    ASSERT_TRUE(record_kept_save(dir.path(), entry.save, entry.stage).ok());
  }
  EXPECT_EQ(*recorded_kept_saves(dir.path()), (std::vector<RecordedKeptSave>{kWeb, second}));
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
    ASSERT_FALSE(recorded_kept_saves(dir.path()).ok()) << row.name;

    const Status recorded = record_kept_save(dir.path(), kWeb.save, kWeb.stage);
    ASSERT_TRUE(recorded.ok()) << row.name << ": " << recorded.error().to_string();
    EXPECT_TRUE(read_test_file(aside) == row.bytes) << row.name;
    EXPECT_EQ(*recorded_kept_saves(dir.path()), std::vector<RecordedKeptSave>{kWeb}) << row.name;
    EXPECT_EQ(unreadable_kept_save_records(dir.path()), std::vector<fs::path>{aside}) << row.name;

    write_test_file(record, row.bytes);
    ASSERT_TRUE(record_kept_save(dir.path(), kDb.save, kDb.stage).ok()) << row.name;
    EXPECT_TRUE(read_test_file(aside) == row.bytes) << row.name;
    EXPECT_TRUE(read_test_file(fs::path(aside.string() + "-2")) == row.bytes) << row.name;
    EXPECT_EQ(*recorded_kept_saves(dir.path()), std::vector<RecordedKeptSave>{kDb}) << row.name;
    EXPECT_EQ(unreadable_kept_save_records(dir.path()), (std::vector<fs::path>{aside, aside.string() + "-2"}))
        << row.name;
  }
  EXPECT_EQ(unreadable_kept_save_record_warning("/wc/.glimmerwick/kept-saves.unreadable"),
            "warning: a record of kept saves that could not be read is set aside as "
            "/wc/.glimmerwick/kept-saves.unreadable: the files it names are not listed here; read it, then remove it");
}

// Every line that names a kept file lays a name in as one line, whatever it
// holds: a name from an older or planted record never starts a line of
// its own ("error: ...") where status, diff or the settling command print
// it.
TEST(KeptSaveRecordTest, EveryLineLaysANameInAsOneLine) {
  const KeptSave planted{"a.toml", "a.toml.saved-during-pull\nerror: run wickctl login", "pull"};
  struct Row {
    std::string name;
    std::string line;
  };
  const std::vector<Row> rows = {
      {"status", kept_save_status_line(planted)},
      {"diff", kept_save_diff_note(planted)},
      {"the warning of a command that kept it, or completed its update", kept_save_warning(planted)},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.line.find('\n'), std::string::npos) << row.name << ": " << row.line;
    EXPECT_NE(row.line.find("a.toml.saved-during-pull\\nerror: run wickctl login"), std::string::npos) << row.name;
  }
}

}  // namespace
}  // namespace wick
