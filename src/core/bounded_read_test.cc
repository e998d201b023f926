#include "core/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

TEST(ReadFileWithin, ReadsWholeFilesAndRefusesMoreThanTheBound) {
  TempDir dir;
  write_test_file(dir.path() / "at.pem", std::string(4096, 'a'));
  write_test_file(dir.path() / "over.pem", std::string(4097, 'o'));
  write_test_file(dir.path() / "empty.pem", "");
  struct Case {
    std::string name;
    fs::path path;
    std::string want;   // the bytes, when it must pass
    std::string error;  // "" when it must pass
  };
  const std::vector<Case> cases = {
      {"at the bound", dir.path() / "at.pem", std::string(4096, 'a'), ""},
      {"empty", dir.path() / "empty.pem", "", ""},
      {"one byte over", dir.path() / "over.pem", "", "file is larger than 4096 bytes"},
      {"endless device", "/dev/zero", "", "file is larger than 4096 bytes"},
      {"missing", dir.path() / "missing.pem", "", "No such file or directory (os error 2)"},
      {"directory", dir.path(), "", "Is a directory (os error 21)"},
  };
  for (const auto& c : cases) {
    auto got = read_file_within(c.path, 4096);
    if (c.error.empty()) {
      ASSERT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
      EXPECT_EQ(*got, c.want) << c.name;
      continue;
    }
    ASSERT_FALSE(got.ok()) << c.name;
    EXPECT_EQ(got.error().to_string(), c.error) << c.name;
  }
  auto zero = read_file_within("/dev/zero", kPemFileLimit);
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().to_string(), "file is larger than 1 MiB");
  EXPECT_NE(zero.error().cause<FileTooLarge>(), nullptr);
}

// A FIFO nobody writes to must not hold the command: it reads as empty at
// once.
TEST(ReadFileWithin, FifosNeverWaitForAWriter) {
  TempDir dir;
  const fs::path fifo = dir.path() / "ca.pem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto lonely = std::async(std::launch::async, [&] { return read_file_within(fifo, 4096); });
  if (lonely.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // lets the reader go
    FAIL() << "the read waits for a writer";
  }
  auto empty = lonely.get();
  ASSERT_TRUE(empty.ok()) << empty.error().to_string();
  EXPECT_EQ(*empty, "");

  // A writer that is slow to write (a pipe from another command) is
  // waited for. `keep` is a second reader, so that the writer can open and
  // write whenever the reader under test comes.
  const int keep = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  const int writer = ::open(fifo.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  auto slow = std::async(std::launch::async, [&] { return read_file_within(fifo, 4096); });
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_EQ(::write(writer, "PEM", 3), 3);
  ::close(writer);
  auto written = slow.get();
  ::close(keep);
  ASSERT_TRUE(written.ok()) << written.error().to_string();
  EXPECT_EQ(*written, "PEM");
}

}  // namespace
}  // namespace wick
