// Revision archives against GNU tar and GNU gzip, an independent writer and
// decompressor, on archives made while the test runs.
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/revision_archive.h"
#include "workcopy/testing/archive_builder.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status = -1;  // the exit status; -1 when the command did not end normally
  std::string output;
};

ToolRun run_tool(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  return run;
}

std::string file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string in_quotes(const fs::path& path) { return "'" + path.string() + "'"; }

// A file of `regions` blocks of data in the middle of 64 KiB each, the rest
// holes. The holes are left unwritten: GNU tar takes a file for sparse only
// when it occupies less room on disk than its size.
void write_sparse(const fs::path& path, int regions) {
  constexpr int kStride = 64 << 10;
  fs::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < regions; ++i) {
      out.seekp(i * kStride + kStride / 2);
      out << std::string(512, static_cast<char>('a' + i % 26));
    }
  }
  fs::resize_file(path, static_cast<std::uintmax_t>(regions) * kStride);
}

bool has_holes(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_blocks * 512 < info.st_size;
}

bool gnu_tar_at_hand() { return run_tool("tar --version 2>/dev/null").output.find("GNU tar") != std::string::npos; }

bool gzip_at_hand() { return run_tool("gzip --version >/dev/null 2>&1").status == 0; }

// Sparse files are skipped, and the members after them are read: in both
// GNU formats, whether the sparse map fits in the header or goes on in one
// or more extension blocks, and in the three PAX forms of GNU tar.
TEST(RevisionArchiveTools, SparseMembersOfGnuTar) {
  if (!gnu_tar_at_hand() || !gzip_at_hand()) GTEST_SKIP() << "GNU tar and gzip are needed";
  // The GNU header holds 4 map entries, each extension block 21 more; a
  // file that ends in a hole has one more entry, of length 0.
  const std::vector<int> gnu_regions = {1, 3, 4, 24, 25, 46, 60};
  struct Format {
    std::string options;
    std::vector<int> regions;
    bool gnu_header;  // the sparse member has an old GNU header
  };
  const Format formats[] = {
      {"--format=oldgnu", gnu_regions, true},
      {"--format=gnu", gnu_regions, true},
      {"--format=posix --sparse-version=0.0", {1, 25}, false},
      {"--format=posix --sparse-version=0.1", {1, 25}, false},
      {"--format=posix --sparse-version=1.0", {1, 25}, false},
  };
  const SpecTree want = {{"layers/a.toml", "a = 1\n"}, {"layers/b.toml", "b = 2\n"}, {"routes/c.toml", "c = 3\n"}};
  for (const Format& format : formats) {
    for (int regions : format.regions) {
      SCOPED_TRACE(format.options + ", " + std::to_string(regions) + " data regions");
      testing::ScratchDir dir;
      for (const auto& [path, content] : want) write_bytes(dir / path, content);
      write_sparse(dir / "layers/s.toml", regions);
      write_sparse(dir / "layers/t.toml", regions + 3);
      if (!has_holes(dir / "layers/s.toml")) GTEST_SKIP() << "the file system keeps no holes";
      const ToolRun tar = run_tool("cd " + in_quotes(dir.path()) + " && tar " + format.options +
                                   " -S -cf archive.tar layers/a.toml layers/s.toml "
                                   "layers/b.toml layers/t.toml routes/c.toml && gzip -n -k archive.tar");
      ASSERT_EQ(tar.status, 0);

      if (format.gnu_header) {
        // The sparse member follows a.toml's header and data block.
        const std::string plain = file_bytes(dir / "archive.tar");
        ASSERT_GT(plain.size(), 1536u);
        ASSERT_EQ(plain[1024 + 156], 'S');
        EXPECT_EQ(plain[1024 + 482] != '\0', regions + 1 > 4);
      }

      std::vector<std::string> skipped;
      auto got = unpack_revision_archive(file_bytes(dir / "archive.tar.gz"), {}, &skipped);
      ASSERT_TRUE(got.ok()) << got.error().to_string();
      EXPECT_EQ(*got, want);
      // The members skipped are named as GNU tar lists them.
      const ToolRun listing = run_tool("cd " + in_quotes(dir.path()) + " && tar -tf archive.tar");
      ASSERT_EQ(listing.status, 0);
      std::vector<std::string> listed_sparse;
      std::istringstream lines(listing.output);
      for (std::string line; std::getline(lines, line);) {
        if (!want.contains(line)) listed_sparse.push_back(line);
      }
      EXPECT_EQ(skipped, listed_sparse);
      EXPECT_EQ(skipped, (std::vector<std::string>{"layers/s.toml", "layers/t.toml"}));
    }
  }
}

// One-bit changes and cuts of a gzip stream that GNU gzip wrote, all through
// the trailer and the header and at intervals through the compressed data:
// the archive is taken exactly when GNU gzip takes the stream, and then holds
// the files written.
TEST(RevisionArchiveTools, DamagedStreamsAsGnuGzipJudgesThem) {
  if (!gzip_at_hand()) GTEST_SKIP() << "gzip is needed";
  testing::ScratchDir dir;
  const SpecTree want = {{"layers/a.toml", "a = 1\n"}, {"layers/b.toml", std::string(700, 'b')}};
  testing::TarBuilder builder;
  for (const auto& [path, content] : want) builder.file(path, content);
  write_bytes(dir / "archive.tar", builder.finish());
  ASSERT_EQ(run_tool("gzip -9 -n " + in_quotes(dir / "archive.tar")).status, 0);
  const std::string stream = file_bytes(dir / "archive.tar.gz");
  ASSERT_GT(stream.size(), 30u);

  std::vector<std::pair<std::string, std::string>> variants;  // what was done, the bytes
  for (std::size_t at = 0; at < stream.size(); ++at) {
    const bool header = at < 10, tail = at + 12 >= stream.size();
    if (!header && !tail && at % 5 != 0) continue;
    std::string changed = stream;
    changed[at] = static_cast<char>(changed[at] ^ (at % 2 ? 0x80 : 0x01));
    variants.emplace_back("one bit of byte " + std::to_string(at), changed);
    variants.emplace_back("cut to " + std::to_string(at) + " bytes", stream.substr(0, at));
  }
  for (std::size_t i = 0; i < variants.size(); ++i) {
    write_bytes(dir / ("v" + std::to_string(i) + ".gz"), variants[i].second);
  }
  // One shell for all: GNU gzip stops at the first damaged file it is given.
  const ToolRun judged =
      run_tool("cd " + in_quotes(dir.path()) + " && for i in $(seq 0 " + std::to_string(variants.size() - 1) +
               "); do gzip -t v$i.gz 2>/dev/null && echo v$i; done");
  std::set<std::string> taken;
  std::istringstream lines(judged.output);
  for (std::string line; std::getline(lines, line);) taken.insert(line);

  int accepted = 0;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    SCOPED_TRACE(variants[i].first);
    auto got = unpack_revision_archive(variants[i].second);
    EXPECT_EQ(got.ok(), taken.count("v" + std::to_string(i)) == 1) << (got.ok() ? "taken" : got.error().to_string());
    if (got.ok()) {
      EXPECT_EQ(*got, want);
      ++accepted;
    }
  }
  // Changes to the header's time and system fields are taken by both.
  EXPECT_GT(accepted, 0);
}

}  // namespace
}  // namespace wick
