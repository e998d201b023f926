/*
 * Checks the file readers against real files in a temporary directory that is made and removed
 * around each test. The tests cover accepted and refused JSON, failures of the system and of the
 * encoding, and the size bound. Errors are compared as text, because the path in front and the
 * position inside are part of what the user sees.
 */
#include "commands/framework/arg_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/json.h"
#include "core/json_text.h"

namespace wick {
namespace {

class ArgFiles : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time from removing each other's
    // files.
    dir_ = std::filesystem::temp_directory_path() / ("wick-arg-files-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file is complete before its path is handed back.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  std::filesystem::path dir_;
};

TEST_F(ArgFiles, ReadsJsonDocuments) {
  struct Case {
    const char* name;
    std::string text;
    const char* value;
  };
  const Case cases[] = {
      {"blank line after the document", "{\"a\": [1, \"é\"]}\n\n", R"({"a":[1,"é"]})"},
      {"white space around", " \t\r\n42 \r\n", "42"},
      {"127 levels", std::string(127, '[') + std::string(127, ']'), nullptr},
  };
  for (const Case& c : cases) {
    auto value = read_json_file(write("doc.json", c.text));
    ASSERT_TRUE(value) << c.name << ": " << value.error().to_string();
    // The 127-level case has no expected text; for it, being accepted is the whole check.
    if (c.value) {
      EXPECT_EQ(to_json_compact(*value), c.value) << c.name;
    }
  }
}

TEST_F(ArgFiles, RefusedJsonNamesThePathAndThePosition) {
  struct Case {
    const char* name;
    std::string text;
    const char* message_part;
  };
  const Case cases[] = {
      {"second document", "{}\n{}\n", "line 2, column 1"},
      {"broken literal", "[tru]", "line 1, column 5"},
      {"empty file", "", "line 1, column 1"},
      {"128 levels", "[\n" + std::string(127, '[') + std::string(128, ']'),
       "line 2, column 127: nesting deeper than 127 levels"},
      {"number outside the double range", "[1,\n 2e400]",
       "parse error at line 2, column 6: number overflow parsing '2e400'"},
      {"byte order mark", "\xEF\xBB\xBF{}", "parse error at line 1, column 1: byte order mark"},
  };
  for (const Case& c : cases) {
    const std::string path = write("bad.json", c.text);
    auto value = read_json_file(path);
    ASSERT_FALSE(value) << c.name;
    const std::string message = value.error().to_string();
    EXPECT_EQ(message.rfind(path + ": ", 0), 0u) << c.name << ": " << message;
    EXPECT_NE(message.find(c.message_part), std::string::npos) << c.name << ": " << message;
    // The JSON library's own exception prefix must not leak into the message.
    EXPECT_EQ(message.find("json.exception"), std::string::npos) << message;
  }
}

TEST_F(ArgFiles, ReadFailuresNameThePath) {
  const std::string missing = (dir_ / "missing.txt").string();
  auto text = read_text_file(missing);
  ASSERT_FALSE(text);
  EXPECT_EQ(text.error().to_string(), missing + ": No such file or directory (os error 2)");

  auto json = read_json_file(missing);
  ASSERT_FALSE(json);
  EXPECT_EQ(json.error().to_string(), missing + ": No such file or directory (os error 2)");

  // The byte E9 opens a three-byte UTF-8 sequence, but a newline follows it. The JSON reader gives
  // the same message as the text reader, since the encoding is checked before any parsing.
  const std::string latin1 = write("latin1.txt", "caf\xe9\n");
  EXPECT_EQ(read_text_file(latin1).error().to_string(), latin1 + ": stream did not contain valid UTF-8");
  EXPECT_EQ(read_json_file(latin1).error().to_string(), latin1 + ": stream did not contain valid UTF-8");

  auto dir = read_text_file(dir_.string());
  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().to_string(), dir_.string() + ": Is a directory (os error 21)");
}

// The bound is inclusive: 10 bytes pass a bound of 10 and 11 do not. `/dev/zero` never ends, so
// that case finishes only if reading stops by itself once past the bound.
TEST_F(ArgFiles, BoundedReadsStopPastTheBound) {
  const struct {
    const char* name;
    std::string path;
    std::size_t max_bytes;
    const char* error;  // empty: read whole
  } cases[] = {
      {"exactly the bound", write("ten.txt", "0123456789"), 10, ""},
      {"one byte over", write("eleven.txt", "0123456789a"), 10, "file is larger than 10 bytes"},
      {"empty file, no room", write("empty.txt", ""), 0, ""},
      {"endless input", "/dev/zero", std::size_t{1} << 20, "file is larger than 1 MiB"},
      {"over a whole buffer", write("big.bin", std::string(200000, 'x')), 150000, "file is larger than 150000 bytes"},
  };
  for (const auto& c : cases) {
    auto bytes = read_file_within(c.path, c.max_bytes);
    if (*c.error == '\0') {
      ASSERT_TRUE(bytes) << c.name << ": " << bytes.error().to_string();
      // Comparing with the bound works because both cases that succeed fill it exactly, 10 of 10
      // and 0 of 0; a shorter file would need its own expected size.
      EXPECT_EQ(bytes->size(), c.max_bytes) << c.name;
    } else {
      ASSERT_FALSE(bytes) << c.name;
      EXPECT_EQ(bytes.error().to_string(), c.error) << c.name;
    }
  }
}

TEST_F(ArgFiles, ReadsTextWhole) {
  auto text = read_text_file(write("a.txt", "line 1\r\nline 2"));
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, "line 1\r\nline 2");
}

}  // namespace
}  // namespace wick
