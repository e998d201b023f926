#include "workcopy/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "workcopy/file_system.h"
#include "workcopy/spec_file_list.h"
#include "workcopy/testing/failing_file_system.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::ScratchDir;

// A directory of the same long name `depth` times below `parent`, deeper
// than a path the kernel takes: reading the deepest ones fails.
class DeepChain {
 public:
  DeepChain(const std::filesystem::path& parent, int depth) : parent_(parent), depth_(depth) {
    std::filesystem::create_directories(parent);
    for_each_level([](int fd) { return ::mkdirat(fd, kName.c_str(), 0700) == 0 || errno == EEXIST; });
  }
  // Removed here: a path this long is more than a removal by path takes.
  ~DeepChain() {
    std::vector<int> fds{::open(parent_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
    for (int i = 1; i < depth_ && fds.back() >= 0; ++i) {
      fds.push_back(::openat(fds.back(), kName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    for (auto fd = fds.rbegin(); fd != fds.rend(); ++fd) {
      if (*fd < 0) continue;
      ::unlinkat(*fd, kName.c_str(), AT_REMOVEDIR);
      ::close(*fd);
    }
  }
  DeepChain(const DeepChain&) = delete;
  DeepChain& operator=(const DeepChain&) = delete;

 private:
  static inline const std::string kName = std::string(250, 'd');

  template <class Step>
  void for_each_level(Step step) {
    int fd = ::open(parent_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < depth_ && fd >= 0; ++i) {
      ASSERT_TRUE(step(fd)) << "level " << i;
      const int next = ::openat(fd, kName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
    }
    if (fd >= 0) ::close(fd);
  }

  std::filesystem::path parent_;
  int depth_;
};

int open_tree(const ScratchDir& dir) { return ::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

// One directory's read keeps its directories and its regular "*.toml"
// files, each with its own stamp, and nothing else.
TEST(TreeWalkTest, ADirectoryKeepsItsFilesAndSubdirectories) {
  ScratchDir dir;
  for (const char* file : {"d/a.toml", "d/b.toml", "d/notes.txt", "d/a.TOML", "d/.hidden.toml", "d/.old/c.toml",
                           "d/sub/e.toml", "d/dir.toml/f.toml"}) {
    dir.write(file, file);
  }
  std::filesystem::create_symlink("a.toml", dir / "d/link.toml");
  std::filesystem::create_directory_symlink("sub", dir / "d/linked");
  ASSERT_EQ(::mkfifo((dir / "d/pipe.toml").c_str(), 0600), 0);
  const int tree_fd = open_tree(dir);
  ASSERT_GE(tree_fd, 0);
  DirectoryListing listing = list_directory(dir.path(), tree_fd, "d", real_file_system());
  ::close(tree_fd);
  ASSERT_TRUE(listing.status.ok()) << listing.status.error().to_string();

  std::vector<std::string> files;
  for (const WalkedFile& file : listing.files) {
    files.push_back(file.below);
    struct stat st;
    ASSERT_EQ(::lstat((dir / file.below).c_str(), &st), 0) << file.below;
    EXPECT_EQ(file.stamp, file_stamp_of(st)) << file.below;
  }
  std::sort(files.begin(), files.end());
  std::sort(listing.subdirectories.begin(), listing.subdirectories.end());
  EXPECT_EQ(files, (std::vector<std::string>{"d/a.toml", "d/b.toml"}));
  EXPECT_EQ(listing.subdirectories, (std::vector<std::string>{"d/dir.toml", "d/sub"}));
}

// A directory the walk named but that is gone or no longer a directory
// when its turn comes is reported as one that cannot be read.
TEST(TreeWalkTest, ADirectoryGoneBeforeItsReadIsAFailure) {
  ScratchDir dir;
  dir.write("file.toml", "x");
  struct Case {
    const char* name;
    const char* below;
    const char* cause;
  };
  const Case cases[] = {
      {"removed", "gone", "No such file or directory (os error 2)"},
      {"replaced by a file", "file.toml", "Not a directory (os error 20)"},
      {"below a removed one", "gone/deeper", "No such file or directory (os error 2)"},
  };
  const int tree_fd = open_tree(dir);
  ASSERT_GE(tree_fd, 0);
  for (const Case& c : cases) {
    const DirectoryListing listing = list_directory(dir.path(), tree_fd, c.below, real_file_system());
    ASSERT_FALSE(listing.status.ok()) << c.name;
    EXPECT_EQ(listing.status.error().to_string(), "reading " + (dir / c.below).string() + ": " + c.cause) << c.name;
    EXPECT_TRUE(listing.files.empty() && listing.subdirectories.empty()) << c.name;
  }
  ::close(tree_fd);
}

// However the threads share the directories, the walk gives the files and
// stamps, and the first failure, of a walk that reads one directory at a
// time.
TEST(TreeWalkTest, AsTheWalkOfOneDirectoryAtATime) {
  ScratchDir dir;
  for (int i = 0; i < 1200; ++i) {
    dir.write("layers/g" + std::to_string(i % 60) + "/s" + std::to_string(i) + ".toml", std::string(i % 5, 'x'));
  }
  dir.write("x.toml", "x");
  auto one_at_a_time = [&]() -> Result<std::vector<WalkedFile>> {
    std::vector<WalkedFile> files;
    WICK_TRY(walk_spec_files(
        dir.path(), "",
        [&](SpecFileEntry entry) -> Status {
          files.push_back(WalkedFile{entry.spec_path, entry.stamp});
          return {};
        },
        real_file_system()));
    return files;
  };
  const auto expected = one_at_a_time();
  ASSERT_TRUE(expected.ok()) << expected.error().to_string();
  const auto walked = walk_tree_files(dir.path(), real_file_system());
  ASSERT_TRUE(walked.ok()) << walked.error().to_string();
  EXPECT_EQ(walked->size(), 1201u);
  EXPECT_EQ(*walked, *expected);

  // Two directories too deep to read, in different parts of the tree.
  const DeepChain first(dir / "layers/g7", 18), second(dir / "layers/g41", 18);
  const auto failed = one_at_a_time();
  ASSERT_FALSE(failed.ok());
  for (int round = 0; round < 5; ++round) {
    const auto walked_again = walk_tree_files(dir.path(), real_file_system());
    ASSERT_FALSE(walked_again.ok());
    EXPECT_EQ(walked_again.error().to_string(), failed.error().to_string());
  }
}

// What an entry is taken for, from the type its directory gives and its
// stat: an entry replaced between the directory's read and its stat is
// taken for what the stat says, and never followed through a link.
TEST(TreeWalkTest, EntriesAreTakenForWhatTheirStatSays) {
  struct Case {
    const char* name;
    const char* entry;
    unsigned char type;
    mode_t mode;  // 0: no stat taken
    bool looked_at;
    WalkedEntry kind;
  };
  const Case cases[] = {
      {"a spec file", "a.toml", DT_REG, S_IFREG, true, WalkedEntry::kFile},
      {"a file become a directory", "a.toml", DT_REG, S_IFDIR, true, WalkedEntry::kSkipped},
      {"a file become a link", "a.toml", DT_REG, S_IFLNK, true, WalkedEntry::kSkipped},
      {"a file become a FIFO", "a.toml", DT_REG, S_IFIFO, true, WalkedEntry::kSkipped},
      {"a directory", "d", DT_DIR, 0, true, WalkedEntry::kDirectory},
      {"a directory named like a spec file", "d.toml", DT_DIR, 0, true, WalkedEntry::kDirectory},
      {"an untyped directory", "d", DT_UNKNOWN, S_IFDIR, true, WalkedEntry::kDirectory},
      {"an untyped spec file", "a.toml", DT_UNKNOWN, S_IFREG, true, WalkedEntry::kFile},
      {"an untyped other file", "a.txt", DT_UNKNOWN, S_IFREG, true, WalkedEntry::kSkipped},
      {"an untyped link", "a.toml", DT_UNKNOWN, S_IFLNK, true, WalkedEntry::kSkipped},
      {"a link", "a.toml", DT_LNK, S_IFLNK, false, WalkedEntry::kSkipped},
      {"another file", "a.TOML", DT_REG, S_IFREG, false, WalkedEntry::kSkipped},
      {"a hidden spec file", ".a.toml", DT_REG, S_IFREG, false, WalkedEntry::kSkipped},
      {"a hidden directory", ".d", DT_DIR, 0, false, WalkedEntry::kDirectory},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(worth_a_look(c.entry, c.type), c.looked_at) << c.name;
    if (!c.looked_at) continue;
    struct stat st {};
    st.st_mode = c.mode | 0644;
    EXPECT_EQ(walked_entry(c.entry, c.type, c.mode == 0 ? nullptr : &st), c.kind) << c.name;
  }
}

// A file system whose listings give no entry types: the walk learns what
// each entry is from its stat, which sees a link as a link, so that a link
// to a spec file or to a directory outside is never walked.
TEST(TreeWalkTest, AnUntypedListingWalksNoLink) {
  for (const testing::PlayedKind& kind : testing::file_system_kinds()) {
    ScratchDir dir;
    dir.write("tree/layers/a.toml", "a");
    dir.write("outside/b.toml", "b");
    dir.write("outside/d/c.toml", "c");
    std::filesystem::create_symlink(dir / "outside/b.toml", dir / "tree/layers/b.toml");
    std::filesystem::create_directory_symlink(dir / "outside/d", dir / "tree/d");
    testing::PlayedFileSystem played(kind.kind, dir / "tree/layers");
    testing::FailingFileSystem untyped(played);
    untyped.type_no_entries();
    auto walked = walk_tree_files(dir / "tree", untyped);
    ASSERT_TRUE(walked.ok()) << kind.name;
    std::vector<std::string> paths;
    for (const WalkedFile& file : *walked) paths.push_back(file.below);
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, std::vector<std::string>{"layers/a.toml"}) << kind.name;
  }
}

TEST(TreeWalkTest, AnUnreadableDirectoryIsAFailure) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads anything";
  ScratchDir dir;
  for (int i = 0; i < 10; ++i) dir.write("layers/g" + std::to_string(i) + "/a.toml", "a");
  ::chmod((dir / "layers/g4").c_str(), 0);
  const auto walked = walk_tree_files(dir.path(), real_file_system());
  ::chmod((dir / "layers/g4").c_str(), 0700);
  ASSERT_FALSE(walked.ok());
  EXPECT_EQ(walked.error().to_string(),
            "reading " + (dir / "layers/g4").string() + ": Permission denied (os error 13)");
}

TEST(TreeWalkTest, AMissingTreeCannotBeRead) {
  ScratchDir dir;
  const auto walked = walk_tree_files(dir / "missing", real_file_system());
  ASSERT_FALSE(walked.ok());
  EXPECT_EQ(walked.error().to_string(),
            "reading " + (dir / "missing").string() + ": No such file or directory (os error 2)");
}

}  // namespace
}  // namespace wick
