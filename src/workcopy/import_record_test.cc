#include "workcopy/import_record.h"

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/sha256.h"
#include "core/testing/temp_dir.h"
#include "workcopy/file_system.h"

namespace wick {
namespace {

// Writes a file, making its directories.
void put_record_file(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  write_test_file(path, text);
}

const std::string kAnyDigest(64, 'a');

TEST(ImportRecordTest, WrittenTextReadsBack) {
  const ImportHosts web{"web", Json::parse(R"({"matchLabels":{"role":"web"}})")};
  const ImportRecord record = {
      {"layers/imported/telegraf.toml",
       {{"telegraf", "/hosts/web-01", web}, sha256_hex("a\n"), {"/hosts/web-01/a.conf", "/hosts/web-01/b.conf"}}},
      {"layers/imported/every.toml",
       {{"telegraf", "/hosts/all.conf", ImportHosts{"admins"}}, sha256_hex("b\n"), {"/hosts/all.conf"}}},
      {"journeys/search.toml",
       {{"chrome", "/rec/\u00e9t\u00e9\x1b.json"}, sha256_hex(""), {"/rec/\u00e9t\u00e9\x1b.json"}}},
  };
  const std::string text = import_record_text(record);
  EXPECT_TRUE(text.ends_with("}\n"));
  auto again = parse_import_record(text);
  ASSERT_TRUE(again.ok()) << again.error().to_string();
  EXPECT_EQ(*again, record);
}

// Working copies keep records of earlier versions: an entry without origins
// was made from its input, one without hosts was recorded without them.
TEST(ImportRecordTest, EntriesOfEarlierVersionsRead) {
  const std::string digest = sha256_hex("a\n");
  auto got = parse_import_record(R"({"files":{"layers/a.toml":{"digest":")" + digest +
                                 R"(","importer":"telegraf","input":"/in"}}})");
  ASSERT_TRUE(got.ok()) << got.error().to_string();
  const ImportRecord want = {{"layers/a.toml", {{"telegraf", "/in"}, digest, {"/in"}}}};
  EXPECT_EQ(*got, want);
}

TEST(ImportRecordTest, RefusesWhatNoImportWrites) {
  auto entry = [](std::string path, std::string digest, std::string importer, std::string input) {
    return R"({"files":{")" + path + R"(":{"digest":")" + digest + R"(","importer":")" + importer + R"(","input":")" +
           input + R"("}}})";
  };
  // A valid entry with one more member.
  auto with_member = [](const std::string& member) {
    return R"({"files":{"layers/a.toml":{"digest":")" + kAnyDigest + R"(","importer":"telegraf","input":"/in",)" +
           member + "}}}";
  };
  struct Case {
    std::string name;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"not JSON", "{"},
      {"not an object", "[]"},
      {"no files", "{}"},
      {"files not an object", R"({"files":[]})"},
      {"entry not an object", R"({"files":{"layers/a.toml":"x"}})"},
      {"a path climbing out", entry("../a.toml", kAnyDigest, "telegraf", "/in")},
      {"an absolute path", entry("/etc/a.toml", kAnyDigest, "telegraf", "/in")},
      {"a short digest", entry("layers/a.toml", std::string(63, 'a'), "telegraf", "/in")},
      {"an upper-case digest", entry("layers/a.toml", std::string(64, 'A'), "telegraf", "/in")},
      {"an importer with a blank", entry("layers/a.toml", kAnyDigest, "tele graf", "/in")},
      {"no importer", entry("layers/a.toml", kAnyDigest, "", "/in")},
      {"a relative input", entry("layers/a.toml", kAnyDigest, "telegraf", "in")},
      {"a digest that is a number", R"({"files":{"layers/a.toml":{"digest":1,"importer":"x","input":"/"}}})"},
      {"a relative origin", with_member(R"("origins":["in/a.conf"])")},
      {"no origins", with_member(R"("origins":[])")},
      {"origins out of order", with_member(R"("origins":["/in/b","/in/a"])")},
      {"an origin twice", with_member(R"("origins":["/in/a","/in/a"])")},
      {"hosts without an owner", with_member(R"("hosts":{"selector":{}})")},
      {"hosts whose selector is no selector", with_member(R"("hosts":{"owner":"a","selector":{"matchLabels":1}})")},
      {"hosts that are text", with_member(R"("hosts":"every")")},
  };
  for (const Case& c : cases) {
    auto got = parse_import_record(c.text);
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().to_string(), "not a record of imports") << c.name;
  }
}

TEST(ImportRecordTest, ReadFromTheWorkingCopy) {
  TempDir dir;
  auto none = read_import_record(dir.path(), real_file_system());
  ASSERT_TRUE(none.ok()) << none.error().to_string();
  EXPECT_TRUE(none->empty());
  put_record_file(dir.path() / kImportRecordRelative, "{\"files\": 1}");
  auto damaged = read_import_record(dir.path(), real_file_system());
  ASSERT_FALSE(damaged.ok());
  EXPECT_EQ(damaged.error().to_string(),
            "reading " + (dir.path() / kImportRecordRelative).string() + ": not a record of imports");
}

}  // namespace
}  // namespace wick
