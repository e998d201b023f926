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

#include "core/testing/peak_memory.h"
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
// once. A read that waited for a writer would hang the test until its time
// limit: no writer ever comes.
TEST(ReadFileWithin, FifosNeverWaitForAWriter) {
  TempDir dir;
  const fs::path fifo = dir.path() / "ca.pem";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto empty = read_file_within(fifo, 4096);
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

// Every kind of local file is read within its bound: a sparse file or a
// FIFO fed without end past the bound is refused, and the reader's memory
// never rises much above the bound on the way.
TEST(ReadFileWithin, SparseFilesAndEndlessFifosStopAtEachBound) {
  TempDir dir;
  struct Kind {
    const char* name;
    std::size_t bound;
    const char* refusal;
  };
  const Kind kinds[] = {
      {"certificates", kPemFileLimit, "file is larger than 1 MiB"},
      {"host settings files", kHostSettingsFileLimit, "file is larger than 4 MiB"},
      {"group files", kGroupFileLimit, "file is larger than 16 MiB"},
      {"agent configurations", kAgentConfigFileLimit, "file is larger than 16 MiB"},
      {"command input files", kCommandFileLimit, "file is larger than 64 MiB"},
  };
  for (const Kind& kind : kinds) {
    const fs::path sparse = dir.path() / "sparse";
    make_sparse_file(sparse, kind.bound * 4);
    ZeroFifo fifo(dir.path() / "fifo");
    for (const fs::path& path : {sparse, dir.path() / "fifo"}) {
      const PeakRun run = run_measuring_peak([&] {
        auto got = read_file_within(path, kind.bound);
        return got ? std::string("read ") + std::to_string(got->size()) : got.error().to_string();
      });
      EXPECT_EQ(run.result, kind.refusal) << kind.name << ", " << path.filename();
      EXPECT_LT(run.growth_bytes, peak_limit(kind.bound)) << kind.name << ", " << path.filename();
    }
    fs::remove(sparse);
    fs::remove(dir.path() / "fifo");
  }
}

// A file at most the bound is read whole with about its own size.
TEST(ReadFileWithin, ARegularFileTakesAboutItsOwnSize) {
  TempDir dir;
  const fs::path path = dir.path() / "big";
  write_test_file(path, std::string(std::size_t{24} << 20, 'm'));
  const PeakRun run = run_measuring_peak([&] {
    auto got = read_file_within(path, kCommandFileLimit);
    return got ? std::to_string(got->size()) : got.error().to_string();
  });
  EXPECT_EQ(run.result, std::to_string(std::size_t{24} << 20));
  EXPECT_LT(run.growth_bytes, peak_limit(std::size_t{24} << 20));
}

}  // namespace
}  // namespace wick
