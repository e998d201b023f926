// What every FileSystem promises the working copy, held over this
// machine's and every kind the tests play: the rules of the update rest on
// these answers, so a kind that broke one would let a test pass that the
// program fails.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/fd_closer.h"
#include "workcopy/file_system.h"
#include "workcopy/testing/played_file_system.h"
#include "workcopy/testing/scratch_dir.h"

namespace wick {
namespace {

using testing::PlayedFileSystem;
using testing::PlayedKind;
using testing::ScratchDir;

// Each file system the rules are held over, on `dir`: this machine's, then
// every played kind.
void for_each_file_system(const std::function<void(FileSystem&, const ScratchDir&, const std::string&)>& body) {
  {
    // Each file system gets a directory of its own: the promises create fixed names such as "link"
    // and "taken", and creating a symbolic link throws where the name is already there.
    ScratchDir dir;
    body(real_file_system(), dir, "this machine's");
  }
  for (const PlayedKind& kind : testing::file_system_kinds()) {
    ScratchDir dir;
    // The played kind is given "layers", one of the two places the test below tries, so each
    // promise is held both there and beside it, in "routes".
    PlayedFileSystem played(kind.kind, dir / "layers");
    body(played, dir, "played" + kind.name);
  }
}

// One rule and the check for it. The check is a function returning void because a failed ASSERT
// returns from it: that ends this rule on this file system, and the remaining combinations still
// run.
struct Promise {
  std::string name;
  // Checks it below `at`, a directory of `dir`, on `fs`.
  std::function<void(FileSystem& fs, const ScratchDir& dir, const std::filesystem::path& at, const std::string& trace)>
      holds;
};

const std::vector<Promise>& promises() {
  static const std::vector<Promise> all = {
      {"a symbolic link is seen as one, and followed only by stat",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::filesystem::create_directories(at / "real");
         std::filesystem::create_directory_symlink(at / "real", at / "link");
         struct stat st;
         ASSERT_EQ(fs.lstat(at / "link", st), 0) << trace;
         EXPECT_TRUE(S_ISLNK(st.st_mode)) << trace;
         // Only the type tells the two calls apart: lstat must report the link itself, stat the
         // directory it leads to.
         ASSERT_EQ(fs.stat(at / "link", st), 0) << trace;
         EXPECT_TRUE(S_ISDIR(st.st_mode)) << trace;
         int fd = -1;
         ASSERT_EQ(fs.open(at, O_RDONLY | O_DIRECTORY, 0, fd), 0) << trace;
         const FdCloser closer{fd};
         // The lookup by descriptor and name must agree with lstat, not with stat, though no flag
         // here says so.
         ASSERT_EQ(fs.stat_at(fd, "link", st), 0) << trace;
         EXPECT_TRUE(S_ISLNK(st.st_mode)) << trace;
       }},
      {"a listing leaves out . and .., and its descriptor open",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::filesystem::create_directories(at / "d");
         ::close(::open((at / "f.toml").c_str(), O_WRONLY | O_CREAT, 0644));
         int fd = -1;
         ASSERT_EQ(fs.open(at, O_RDONLY | O_DIRECTORY, 0, fd), 0) << trace;
         const FdCloser closer{fd};
         std::vector<DirectoryEntry> entries;
         ASSERT_EQ(fs.read_directory(fd, entries), 0) << trace;
         std::vector<std::string> names;
         for (const DirectoryEntry& entry : entries) names.push_back(entry.name);
         // The interface leaves the order to the system, so both listings are sorted before they
         // are compared.
         std::sort(names.begin(), names.end());
         EXPECT_EQ(names, (std::vector<std::string>{"d", "f.toml"})) << trace;
         // One call checks two things: a descriptor closed by the listing would give -1, and
         // FD_CLOEXEC is set although the open above did not ask for O_CLOEXEC, which the
         // interface adds itself.
         EXPECT_EQ(::fcntl(fd, F_GETFD), FD_CLOEXEC) << trace;
         std::vector<std::string> listed;
         ASSERT_EQ(fs.list_directory(at, listed), 0) << trace;
         std::sort(listed.begin(), listed.end());
         EXPECT_EQ(listed, names) << trace;
       }},
      {"a directory made under a unique name is its owner's alone",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::string pattern = (at / ".stage-XXXXXX").string();
         ASSERT_EQ(fs.make_unique_directory(pattern), 0) << trace;
         // The name is written back into the caller's string, so `pattern` is the path of the new
         // directory from here on.
         EXPECT_EQ(pattern.find("XXXXXX"), std::string::npos) << trace;
         struct stat st;
         ASSERT_EQ(fs.lstat(pattern, st), 0) << trace;
         EXPECT_TRUE(S_ISDIR(st.st_mode)) << trace;
         // The mask keeps the set-id and sticky bits too, so the mode must be 0700 exactly, with
         // nothing for group or others.
         EXPECT_EQ(st.st_mode & 07777, 0700u) << trace;
       }},
      {"a file made only where none is, never through a link",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         ::close(::open((at / "taken").c_str(), O_WRONLY | O_CREAT, 0644));
         // The link dangles on purpose: O_CREAT without O_EXCL would follow it and create
         // "missing". O_NOFOLLOW is not passed below, so the refusal has to come from O_EXCL.
         std::filesystem::create_symlink(at / "missing", at / "link");
         int fd = -1;
         EXPECT_EQ(fs.open(at / "taken", O_WRONLY | O_CREAT | O_EXCL, 0644, fd), EEXIST) << trace;
         EXPECT_EQ(fs.open(at / "link", O_WRONLY | O_CREAT | O_EXCL, 0644, fd), EEXIST) << trace;
         EXPECT_FALSE(std::filesystem::exists(at / "missing")) << trace;
       }},
      {"a rename that replaces nothing never replaces, exchanged or refused",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::filesystem::create_directories(at);
         for (const char* name : {"a", "b"}) {
           const int fd = ::open((at / name).c_str(), O_WRONLY | O_CREAT, 0644);
           EXPECT_EQ(::write(fd, name, 1), 1);
           ::close(fd);
         }
         const int answer = fs.rename(at / "a", at / "b", RenameMode::NotReplacing);
         // Both names are taken. EEXIST is the answer where the taken name is noticed, EINVAL
         // where the flag itself is refused; success would mean that "b" was overwritten.
         EXPECT_TRUE(answer == EEXIST || answer == EINVAL) << trace << ": " << answer;
         EXPECT_TRUE(std::filesystem::exists(at / "a")) << trace;
         const int exchanged = fs.rename(at / "a", at / "b", RenameMode::Exchanging);
         EXPECT_TRUE(exchanged == 0 || exchanged == EINVAL) << trace << ": " << exchanged;
         // Holds after a swap and after a refusal alike, but not if the exchange were carried out
         // as a plain rename, which would leave no "a".
         EXPECT_TRUE(std::filesystem::exists(at / "a") && std::filesystem::exists(at / "b")) << trace;
       }},
      {"an unlink of a link removes the link, not what it leads to",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::filesystem::create_directories(at);
         ::close(::open((at / "target").c_str(), O_WRONLY | O_CREAT, 0644));
         // The target exists, so an unlink that followed the link would have something to remove,
         // and the check below would see it gone.
         std::filesystem::create_symlink(at / "target", at / "link");
         EXPECT_EQ(fs.unlink(at / "link"), 0) << trace;
         EXPECT_TRUE(std::filesystem::exists(at / "target")) << trace;
       }},
      {"a directory with anything in it is not removed",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::filesystem::create_directories(at / "full");
         ::close(::open((at / "full/f").c_str(), O_WRONLY | O_CREAT, 0644));
         const int answer = fs.remove_directory(at / "full");
         // POSIX allows either error for a directory that is not empty, so callers have to accept
         // both.
         EXPECT_TRUE(answer == ENOTEMPTY || answer == EEXIST) << trace << ": " << answer;
       }},
      {"a file replaced whole holds the new bytes and the mode asked",
       [](FileSystem& fs, const ScratchDir&, const std::filesystem::path& at, const std::string& trace) {
         std::filesystem::create_directories(at);
         ASSERT_TRUE(fs.replace_file(at / "r.toml", "old\n").ok()) << trace;
         ASSERT_TRUE(fs.replace_file(at / "r.toml", "new\n", 0640).ok()) << trace;
         struct stat st;
         // Asks the machine directly instead of `fs`, so the check does not rest on the file
         // system under test; lstat would also show a link left at the name.
         ASSERT_EQ(::lstat((at / "r.toml").c_str(), &st), 0) << trace;
         EXPECT_EQ(st.st_mode & 07777, 0640u) << trace;
         EXPECT_EQ(st.st_size, 4) << trace;
       }},
      // Through a FUSE view the kernel refuses a directory's link on the
      // view, before the view passes anything to the directory beneath,
      // where a file's rename may cross a mount: only a file's link answers
      // as its rename does.
      {"a directory is never linked, and its link crosses a mount only where a file's rename and link do",
       [](FileSystem& fs, const ScratchDir& dir, const std::filesystem::path& at, const std::string& trace) {
         // The marker lies directly below `dir`, outside both "routes" and "layers", so a mount
         // played at "layers" comes between it and `at`.
         const std::filesystem::path marker = dir / ".glimmerwick";
         std::filesystem::create_directories(marker);
         ::close(::open((at / "f").c_str(), O_WRONLY | O_CREAT, 0644));
         ::close(::open((marker / "g").c_str(), O_WRONLY | O_CREAT, 0644));
         // Appending "" gives the path a trailing slash, so it can only name a directory. Linux
         // compares the two mounts before it refuses to link a directory: EXDEV therefore tells of
         // a mount between the names, EPERM of none seen, and neither leaves anything behind.
         const int linked = fs.link(at / "", marker / "probe");
         EXPECT_TRUE(linked == EXDEV || linked == EPERM) << trace << ": " << linked;
         const int file_linked = fs.link(marker / "g", at / "g");
         EXPECT_TRUE(file_linked == 0 || file_linked == EXDEV || file_linked == EPERM) << trace << ": " << file_linked;
         const int renamed = fs.rename(at / "f", marker / "f", RenameMode::Replacing);
         // This holds one way only: EXDEV for the directory means that a file's rename fails too,
         // while EPERM does not promise that the rename will work.
         if (linked == EXDEV) EXPECT_EQ(renamed, EXDEV) << trace;
         // EPERM here means that the file system makes no links, which says nothing of mounts, so
         // it is left out. Otherwise the two must agree: a link that gave 0 rules out EXDEV from
         // the rename, and a link that gave EXDEV requires it.
         if (file_linked != EPERM) EXPECT_EQ(renamed == EXDEV, file_linked == EXDEV) << trace << ": " << renamed;
         // A file where a directory was looked for is not linked either.
         EXPECT_NE(fs.link(at / "f" / "", marker / "probe"), 0) << trace;
         // The rename above either moved "f" to the marker or left it in `at`, so both places are
         // tried: one call meets a file behind a trailing slash, the other a missing name. The
         // errors differ, hence the check for anything but 0.
         EXPECT_NE(fs.link(marker / "f" / "", at / "probe"), 0) << trace;
         EXPECT_FALSE(std::filesystem::exists(marker / "probe")) << trace;
         EXPECT_FALSE(std::filesystem::exists(at / "probe")) << trace;
       }},
  };
  return all;
}

TEST(FileSystemPromises, EveryFileSystemKeepsThem) {
  for (const Promise& promise : promises()) {
    for (const char* where : {"routes", "layers"}) {
      // Placed inside both loops, so each promise starts in a fresh directory for every place and
      // file system, and nothing made by one promise can affect another.
      for_each_file_system([&](FileSystem& fs, const ScratchDir& dir, const std::string& name) {
        const std::filesystem::path at = dir / where / "here";
        // Made without going through `fs`, so that the setup does not depend on the calls being
        // checked; the promises may rely on `at` being there.
        std::filesystem::create_directories(at);
        promise.holds(fs, dir, at, promise.name + ", " + name + ", in " + where);
      });
    }
  }
}

}  // namespace
}  // namespace wick
