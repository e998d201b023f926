#include "importers/read_input_file.h"

#include <sys/stat.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/bounded_read.h"
#include "core/testing/peak_memory.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

// An agent configuration past its bound, sparse or a FIFO fed without end,
// is refused naming the file, and reading it never takes much more memory
// than the bound.
TEST(ReadInputFile, ConfigurationsPastTheBoundAreRefused) {
  TempDir dir;
  const fs::path sparse = dir.path() / "telegraf.conf";
  make_sparse_file(sparse, kAgentConfigFileLimit * 4);
  ZeroFifo fifo(dir.path() / "pipeline.conf");
  for (const fs::path& path : {sparse, dir.path() / "pipeline.conf"}) {
    const PeakRun run = run_measuring_peak([&] {
      auto text = read_input_file(path);
      return text ? std::string("read") : text.error().to_string();
    });
    EXPECT_EQ(run.result, "reading " + path.string() + ": file is larger than 16 MiB");
    EXPECT_LT(run.growth_bytes, peak_limit(kAgentConfigFileLimit)) << path;
  }
}

TEST(ReadInputFile, ReadsUtf8TextAndNamesTheFileOnFailure) {
  TempDir dir;
  write_test_file(dir.path() / "ok.conf", "[agent]\n");
  write_test_file(dir.path() / "bad.conf", "\xff");
  EXPECT_EQ(*read_input_file(dir.path() / "ok.conf"), "[agent]\n");
  EXPECT_EQ(read_input_file(dir.path() / "bad.conf").error().to_string(),
            "reading " + (dir.path() / "bad.conf").string() + ": stream did not contain valid UTF-8");
  EXPECT_EQ(read_input_file(dir.path()).error().to_string(),
            "reading " + dir.path().string() + ": Is a directory (os error 21)");
  EXPECT_EQ(read_input_file(dir.path() / "missing").error().to_string(),
            "reading " + (dir.path() / "missing").string() + ": No such file or directory (os error 2)");
}

// A file that begins with a UTF-16 byte order mark: refused naming the
// encoding, or decoded where the agent's loader decodes it.
TEST(ReadInputFile, Utf16AfterItsByteOrderMark) {
  TempDir dir;
  struct Case {
    const char* name;
    std::string bytes;
    std::string decoded;  // the text, or after '!' the error after the path
  };
  const Case cases[] = {
      {"little end first",
       std::string("\xFF\xFE"
                   "a\0:\0 \0\xE9\0",
                   10),
       "a: \u00e9"},
      {"big end first, a surrogate pair", std::string("\xFE\xFF\0k\xD8\x3D\xDE\x00", 8), "k\U0001F600"},
      {"the mark alone", "\xFF\xFE", ""},
      {"cut short",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "!UTF-16 text whose last character is cut short"},
      {"a high surrogate at the end", std::string("\xFE\xFF\xD8\x3D", 4),
       "!UTF-16 text with a high surrogate that no low one follows"},
      {"a low surrogate first", std::string("\xFF\xFE\x00\xDC", 4),
       "!UTF-16 text with a low surrogate that follows no high one"},
  };
  for (const auto& c : cases) {
    const fs::path path = dir.path() / "beat.yml";
    write_test_file(path, c.bytes);
    EXPECT_EQ(read_input_file(path).error().to_string(),
              "reading " + path.string() + ": UTF-16 text (by its byte order mark); save it as UTF-8")
        << c.name;
    auto decoded = read_input_file(path, Utf16Files::decoded);
    if (c.decoded.starts_with('!')) {
      ASSERT_FALSE(decoded) << c.name;
      EXPECT_EQ(decoded.error().to_string(), "reading " + path.string() + ": " + c.decoded.substr(1)) << c.name;
      continue;
    }
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error().to_string();
    EXPECT_EQ(*decoded, c.decoded) << c.name;
  }
}

// An input path that is neither a regular file nor a directory says so,
// rather than that it is not a directory.
TEST(ListInputDir, AnInputPathThatIsNeitherFileNorDirectory) {
  TempDir dir;
  const fs::path fifo = dir.path() / "vector.yaml";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  auto listed = list_input_dir(fifo, [](const fs::path&) { return true; });
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().to_string(), "reading " + fifo.string() + ": not a regular file or a directory");
}

}  // namespace
}  // namespace wick
