// A tree laid out from what was read of it once is the tree a recursive
// copy makes of it (std::filesystem::copy, recursive, links copied as
// links), on generated trees: nested directories of several modes, files
// of several modes and sizes, empty ones and bytes of every value, links.
#include "workcopy/testing/tree_snapshot.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDir;

// Every entry below `dir`, by relative path: its kind and mode, and a
// file's bytes or a link's target.
std::map<std::string, std::string> described(const fs::path& dir) {
  std::map<std::string, std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    struct stat st;
    EXPECT_EQ(::lstat(entry.path().c_str(), &st), 0) << entry.path();
    std::string text = std::to_string(st.st_mode);
    if (S_ISLNK(st.st_mode)) {
      text += " -> " + fs::read_symlink(entry.path()).string();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(entry.path(), std::ios::binary);
      text += ": " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    entries[entry.path().lexically_relative(dir).string()] = text;
  }
  return entries;
}

// A tree of `seed`'s choosing below `dir`.
void generate(const fs::path& dir, unsigned seed) {
  std::mt19937 random(seed);
  const mode_t file_modes[] = {0644, 0600, 0755, 0444, 0640};
  const mode_t dir_modes[] = {0755, 0700, 0555, 0750};
  std::vector<fs::path> dirs = {dir};
  for (int i = 0; i < 30; ++i) {
    const fs::path parent = dirs[random() % dirs.size()];
    const fs::path path = parent / ("e" + std::to_string(i));
    switch (random() % 4) {
      case 0:
        fs::create_directory(path);
        dirs.push_back(path);
        break;
      case 1:
        fs::create_symlink(random() % 2 ? "e0" : "../missing/" + std::to_string(i), path);
        break;
      default: {
        std::string bytes(random() % 3 == 0 ? 0 : random() % 20000, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        std::ofstream(path, std::ios::binary) << bytes;
        ASSERT_EQ(::chmod(path.c_str(), file_modes[random() % 5]), 0);
      }
    }
  }
  // Modes that take rights away last, so that the tree could be filled.
  for (std::size_t i = dirs.size() - 1; i > 0; --i) {
    ASSERT_EQ(::chmod(dirs[i].c_str(), dir_modes[random() % 4]), 0);
  }
}

TEST(TreeSnapshot, LaysOutWhatARecursiveCopyMakes) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    ScratchDir source, copied, laid_out;
    ASSERT_NO_FATAL_FAILURE(generate(source.path(), seed));
    fs::copy(source.path(), copied.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    const testing::TreeSnapshot snapshot(source.path());
    snapshot.lay_out(laid_out.path());
    EXPECT_EQ(described(laid_out.path()), described(copied.path())) << "seed " << seed;
    EXPECT_EQ(described(laid_out.path()), described(source.path())) << "seed " << seed;
    // Again, from what was read once.
    ScratchDir again;
    snapshot.lay_out(again.path());
    EXPECT_EQ(described(again.path()), described(copied.path())) << "seed " << seed;
  }
}

// What a copy refuses too: a FIFO in the tree.
TEST(TreeSnapshot, RefusesWhatACopyRefuses) {
  ScratchDir source;
  ASSERT_EQ(::mkfifo((source / "fifo").c_str(), 0600), 0);
  EXPECT_THROW(testing::TreeSnapshot{source.path()}, std::system_error);
}

}  // namespace
}  // namespace wick
