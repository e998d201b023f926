/*
 * Checks the record's text format from both sides: what the writer gives must read back equal, and
 * other text must give nullopt. Damaged texts start from a good record and mostly fail at the
 * version line or the checksum. Texts the writer never makes are sealed with a correct checksum,
 * so that the checks behind it are the ones that refuse them. The last test covers the comparison
 * by whole seconds that decides whether a stamp is old enough.
 */
#include "workcopy/clean_file_record.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace wick {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

// The text holds the device once, in its header, so the stamps below must carry this same number
// for a record to read back equal.
constexpr std::uint64_t kDevice = 2049;

// Times and inodes all differ within an entry, so a writer or reader that swapped two of them
// would fail the comparison. The paths are in ascending order, as the reader demands.
CleanFileRecord two_files() {
  CleanFileRecord record;
  record.time_ns = 1700000000 * kSecond + 5;
  record.device = kDevice;
  record.entries.push_back({"layers/a.toml",
                            {120, 1690000000 * kSecond + 1, 1690000000 * kSecond + 2, 4711, kDevice},
                            {120, 1690000000 * kSecond + 3, 1690000000 * kSecond + 4, 4712, kDevice}});
  record.entries.push_back({"routes/deep/b.toml", {9, 1, 2, 3, kDevice}, {9, 4, 5, 6, kDevice}});
  return record;
}

TEST(CleanFileRecordTest, ReadsBackWhatItWrites) {
  const CleanFileRecord record = two_files();
  EXPECT_EQ(parse_clean_file_record(clean_file_record_text(record)), record);
  // An empty record also has a text: its headers and sum, with no entry lines.
  EXPECT_EQ(parse_clean_file_record(clean_file_record_text(CleanFileRecord{})), CleanFileRecord{});
  const CleanFileRecord untrusted{record.time_ns, kDevice, false, {}};
  EXPECT_EQ(parse_clean_file_record(clean_file_record_text(untrusted)), untrusted);
}

// Every damage makes the record no record.
TEST(CleanFileRecordTest, RefusesDamagedOrForeignText) {
  const std::string good = clean_file_record_text(two_files());
  const std::size_t sum_at = good.rfind("sum ");
  const std::string body = good.substr(0, sum_at);
  struct Case {
    const char* name;
    std::string text;
  };
  std::string flipped = good;
  // Turns inode 4711 into 5711, still a well-formed number, so nothing but the checksum can
  // notice.
  flipped[good.find("4711")] = '5';
  const Case cases[] = {
      {"empty", ""},
      {"the first version, which knew no probe", "wickctl clean files 1" + good.substr(good.find('\n'))},
      {"a digit changed", flipped},
      {"the sum left out", body},
      {"cut in a line", good.substr(0, good.size() / 2)},
      {"text after the sum", good + "x\n"},
      {"no final line feed", good.substr(0, good.size() - 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_clean_file_record(c.text), std::nullopt) << c.name;
}

// `body` with the sum the writer computes.
std::string sealed_text(const std::string& body) {
  // Computed here and not by clean_file_record_sum_line, so a change of the checksum in the code
  // under test shows up as a failure.
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  for (unsigned char c : body) hash = (hash ^ c) * 0x100000001b3ULL;
  char sum[17];
  std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(hash));
  return body + "sum " + sum + "\n";
}

// Records the writer never makes, each with a correct checksum.
TEST(CleanFileRecordTest, RefusesRecordsTheWriterNeverMakes) {
  const auto header = [](bool trusted) {
    CleanFileRecord record;
    record.time_ns = 7;
    record.trusted = trusted;
    const std::string text = clean_file_record_text(record);
    // Keeps the version, time and device lines; the record has no entries, so the sum line follows
    // them directly.
    return text.substr(0, text.find("sum "));
  };
  // The writer seals what it is given; only its entries are replaced.
  const auto sealed = [&](const std::string& lines) { return sealed_text(header(true) + lines); };
  // The eight numbers are size, mtime, ctime and inode of the working file, then of the base copy.
  // This line must be accepted, or the refusals below would prove nothing about their own defects.
  ASSERT_TRUE(parse_clean_file_record(sealed("1 2 3 4 5 6 7 8 a.toml\n")));
  ASSERT_TRUE(parse_clean_file_record(sealed("0 -2 -30 4 0 0 0 0 a.toml\n"))) << "times before 1970, zeros";
  const std::pair<const char*, std::string> cases[] = {
      {"paths out of order", "1 2 3 4 5 6 7 8 b.toml\n1 2 3 4 5 6 7 8 a.toml\n"},
      {"a path twice", "1 2 3 4 5 6 7 8 a.toml\n1 2 3 4 5 6 7 8 a.toml\n"},
      {"not a spec path", "1 2 3 4 5 6 7 8 ../a.toml\n"},
      {"a negative size", "-1 2 3 4 5 6 7 8 a.toml\n"},
      {"a leading zero", "01 2 3 4 5 6 7 8 a.toml\n"},
      {"a leading zero after a minus", "1 -02 3 4 5 6 7 8 a.toml\n"},
      {"minus zero", "1 -0 3 4 5 6 7 8 a.toml\n"},
      {"a bare minus", "1 - 3 4 5 6 7 8 a.toml\n"},
      {"a plus sign", "+1 2 3 4 5 6 7 8 a.toml\n"},
      {"a negative inode", "1 2 3 -4 5 6 7 8 a.toml\n"},
      {"a number too large", "1 99999999999999999999 3 4 5 6 7 8 a.toml\n"},
      {"a field missing", "1 2 3 4 5 6 7 a.toml\n"},
      {"a blank line", "\n"},
  };
  for (const auto& [name, lines] : cases) EXPECT_EQ(parse_clean_file_record(sealed(lines)), std::nullopt) << name;

  const std::string time_line = "time 7\n";
  const std::pair<const char*, std::string> headers[] = {
      {"an untrusted record with an entry", header(false) + "1 2 3 4 5 6 7 8 a.toml\n"},
      {"no device", time_line},
      {"a device that is no number", time_line + "device x\n"},
      {"a negative device", time_line + "device -1\n"},
      {"another mark", time_line + "device 0 trusted\n"},
  };
  const std::string version = header(true).substr(0, header(true).find('\n') + 1);
  // The same control for headers put together by hand: with a plain device line they are accepted.
  ASSERT_TRUE(parse_clean_file_record(sealed_text(version + time_line + "device 0\n")));
  for (const auto& [name, body] : headers) {
    // The body made by header(false) already begins with the version line; the others start at the
    // time line and need it put in front.
    const std::string text = body.starts_with("wickctl") ? body : version + body;
    EXPECT_EQ(parse_clean_file_record(sealed_text(text)), std::nullopt) << name;
  }
}

TEST(CleanFileRecordTest, OnlyFilesOfAnEarlierSecondCountAsOlder) {
  // Half a second into second 100, so a file written at 100.0 s is earlier than the record and
  // still must not count as older.
  const std::int64_t record = 100 * kSecond + 500'000'000;
  struct Case {
    const char* name;
    std::int64_t mtime, ctime;
    bool older;
  };
  const Case cases[] = {
      {"both in the second before", 99 * kSecond + 999'999'999, 99 * kSecond, true},
      {"written earlier in the same second", 100 * kSecond, 99 * kSecond, false},
      {"times set back, changed in the same second", 50 * kSecond, 100 * kSecond + 1, false},
      {"written after the record", 101 * kSecond, 101 * kSecond, false},
  };
  for (const Case& c : cases) {
    // The size and inode of 1 are fillers, as only the two times are compared.
    EXPECT_EQ(older_than_record(FileStamp{1, c.mtime, c.ctime, 1}, record), c.older) << c.name;
  }
}

}  // namespace
}  // namespace wick
