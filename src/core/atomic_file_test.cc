/*
 * Runs the file writers against real files in temporary directories and checks what is left on
 * disk: contents, mode bits, owners and the sorted list of names, so that a stray temporary file
 * fails a test. The first tests share a fixture with one scratch directory; the later ones make a
 * TempDir each and cover private files, host files and links that lead out of a root. The umask
 * belongs to the whole process, so a test that sets it affects every write until it is set back.
 * Some expectations depend on the effective user, because root passes permission checks and may
 * change owners.
 */
#include "core/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/file_lock.h"
#include "core/testing/temp_dir.h"

namespace wick {
namespace {

// gtest builds a new fixture object for each test, so every test starts with an empty directory
// and names() can be compared with a complete list.
class AtomicFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "wick-atomic-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so it needs the string's own buffer, and dir_ can be
    // set only afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A file that cannot be opened reads as "", the same as an empty one, so a test that must tell
  // them apart also checks that the file exists.
  static std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // Directory order is unspecified, hence the sort. Names starting with a dot are listed too,
  // which is what exposes leftover temporary files.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir_)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static mode_t mode_of(const std::filesystem::path& path) {
    struct stat st;
    ::stat(path.c_str(), &st);
    // Drops the file type and keeps the permission bits together with setuid, setgid and sticky.
    return st.st_mode & 07777;
  }

  std::filesystem::path dir_;
};

TEST_F(AtomicFileTest, ModesNewOldAndGiven) {
  const auto target = dir_ / "f.toml";
  // Fixes the umask so that the mode of a new file does not depend on the environment: 0666 less
  // 022 is 0644.
  const mode_t mask = ::umask(022);
  ASSERT_TRUE(replace_file_atomically(target, "one").ok());
  EXPECT_EQ(mode_of(target), 0644u);
  ::chmod(target.c_str(), 0600);
  // No mode is given here, so the 0600 of the old file must carry over to its replacement, where a
  // new file would get 0644.
  ASSERT_TRUE(replace_file_atomically(target, "two").ok());
  EXPECT_EQ(read(target), "two");
  EXPECT_EQ(mode_of(target), 0600u);
  // A mode that is given wins over the one the old file has.
  ASSERT_TRUE(replace_file_atomically(target, "three", 0640).ok());
  EXPECT_EQ(mode_of(target), 0640u);
  ::umask(mask);
  EXPECT_EQ(names(), std::vector<std::string>{"f.toml"});
}

TEST_F(AtomicFileTest, FailureLeavesTheTargetAndNoTemporaryFile) {
  const auto target = dir_ / "d";
  // A directory cannot be replaced by a file, so the write fails at the target itself, with
  // EISDIR, which is 21 on Linux.
  std::filesystem::create_directories(target / "inside");
  auto status = replace_file_atomically(target, "x");
  ASSERT_FALSE(status.ok());
  EXPECT_EQ(status.error().to_string(), "writing " + target.string() + ": Is a directory (os error 21)");
  EXPECT_EQ(names(), std::vector<std::string>{"d"});
  // Missing parent directories are an error here; write_private_file and write_host_file make them
  // instead.
  auto missing = replace_file_atomically(dir_ / "no/such/f", "x");
  EXPECT_FALSE(missing.ok());
}

// Whatever holds the name, nothing is replaced, followed or left behind.
TEST_F(AtomicFileTest, CreateNeverReplacesWhatHoldsTheName) {
  std::filesystem::create_directory(dir_ / "dir");
  { std::ofstream(dir_ / "file") << "old"; }
  { std::ofstream(dir_ / "target") << "target"; }
  std::filesystem::create_symlink(dir_ / "target", dir_ / "link");
  // Following this link would create "nowhere", which is why its absence is checked below.
  std::filesystem::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  for (const char* taken : {"dir", "file", "link", "dangling"}) {
    SCOPED_TRACE(taken);
    auto created = create_file_atomically(dir_ / taken, "new", 0600);
    // A taken name is not an error: the result is ok and holds false. The streamed text is
    // evaluated only when the assertion fails, so error() is not asked of a result that is ok.
    ASSERT_TRUE(created.ok()) << created.error().to_string();
    EXPECT_FALSE(*created);
  }
  EXPECT_EQ(read(dir_ / "file"), "old");
  EXPECT_EQ(read(dir_ / "target"), "target");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "nowhere"));
  auto created = create_file_atomically(dir_ / "fresh", "new", 0600);
  ASSERT_TRUE(created.ok() && *created);
  EXPECT_EQ(read(dir_ / "fresh"), "new");
  EXPECT_EQ(mode_of(dir_ / "fresh"), 0600u);
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(names(), (std::vector<std::string>{"dangling", "dir", "file", "fresh", "link", "target"}));
}

TEST_F(AtomicFileTest, KilledWriterLeavesOldOrNew) {
  const auto target = dir_ / "f.toml";
  // Both texts are 1 MiB and of one length, so only the content tells them apart, and a write
  // lasts long enough for a kill to land inside it.
  const std::string old_text(1 << 20, 'o');
  const std::string new_text(1 << 20, 'n');
  ASSERT_TRUE(replace_file_atomically(target, old_text).ok());
  // The waits grow from 20 ms to 48 ms in steps of 7 ms, so that the kills fall at different
  // points of the child's loop.
  for (int round = 0; round < 5; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this loop and ends only by SIGKILL, so it cannot return into the test
    // runner.
    if (child == 0) {
      for (;;) {
        (void)replace_file_atomically(target, new_text);
        (void)replace_file_atomically(target, old_text);
      }
    }
    ::usleep(20000 + round * 7000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // waitpid has returned by now, so no writer is running and the file cannot change during the
    // read.
    const std::string now = read(target);
    EXPECT_TRUE(now == old_text || now == new_text) << "round " << round << ": " << now.size() << " bytes";
  }
  // The next writer of the file removes what the killed ones left.
  ASSERT_TRUE(replace_file_atomically(target, new_text).ok());
  EXPECT_EQ(names(), std::vector<std::string>{"f.toml"});
}

TEST_F(AtomicFileTest, AWriterRemovesTheLeftoversOfItsOwnTargetOnly) {
  struct Case {
    std::string name;
    bool removed;
  };
  // A temporary name is a dot, the target's name, a dot, twelve lower-case letters or digits, and
  // ".tmp". Each name to be kept breaks one part of that, for instance by a suffix of 11 or 13
  // characters, or by a missing leading dot.
  const std::vector<Case> cases = {
      {".f.toml.abcdefghij12.tmp", true},   {".f.toml.000000000000.tmp", true},
      {".f.toml.ABCDEFGHIJ12.tmp", false},   // not a suffix we make
      {".f.toml.abcdefghij1.tmp", false},    // one short
      {".f.toml.abcdefghij123.tmp", false},  // one long
      {".g.toml.abcdefghij12.tmp", false},   // another file's
      {".f.tomlx.abcdefghij12.tmp", false}, {"f.toml.abcdefghij12.tmp", false},
      {".f.toml.abcdefghij12.tmpx", false},
  };
  for (const Case& c : cases) std::ofstream(dir_ / c.name) << "left";
  std::filesystem::create_directory(dir_ / ".f.toml.directory12.tmp");
  // The removal is a side effect of an ordinary write to f.toml; nothing else is called to clean
  // up.
  ASSERT_TRUE(replace_file_atomically(dir_ / "f.toml", "new").ok());
  for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir_ / c.name), !c.removed) << c.name;
  EXPECT_TRUE(std::filesystem::is_directory(dir_ / ".f.toml.directory12.tmp"));
  EXPECT_TRUE(is_temporary_of(".f.toml.abcdefghij12.tmp", "f.toml"));
  // An empty target name matches no temporary file.
  EXPECT_FALSE(is_temporary_of(".f.toml.abcdefghij12.tmp", ""));
}

// A writer that cannot lock the directory may not know whether a temporary
// file is still being filled, and removes none.
TEST_F(AtomicFileTest, WithoutTheDirectoryLockNothingIsRemoved) {
  std::ofstream(dir_ / ".f.toml.abcdefghij12.tmp") << "left";
  // Held in a variable to the end of the test, so that the lock still stands while the write below
  // runs.
  std::optional<FileLock> other = FileLock::lock_directory(dir_, std::chrono::milliseconds(0));
  ASSERT_TRUE(other.has_value());
  // Failing to get the lock costs only the clean-up; the write itself must still succeed.
  ASSERT_TRUE(replace_file_atomically(dir_ / "f.toml", "new").ok());
  EXPECT_EQ(read(dir_ / "f.toml"), "new");
  EXPECT_TRUE(std::filesystem::exists(dir_ / ".f.toml.abcdefghij12.tmp"));
}

// Gives 0 when the path cannot be examined, which none of the expected modes equals, so a missing
// file fails the comparison. Inside the fixture's tests the member of the same name hides this
// one.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

TEST(WritePrivateFile, CreatesPrivateDirectoriesAndFileWhateverTheUmask) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "a" / "b" / "secret.env";
  // With a umask of 0 nothing is masked away, so the 0700 of the new directories must come from
  // the writer itself. The old umask is restored before the first assertion, which could end the
  // test early.
  mode_t old = ::umask(0);
  Status written = write_private_file(path, "TOKEN=x\n", 0640);
  ::umask(old);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_test_file(path), "TOKEN=x\n");
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(mode_of(dir.path() / "a"), 0700u);
  EXPECT_EQ(mode_of(dir.path() / "a" / "b"), 0700u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(WritePrivateFile, ReplacesTargetAndLeftoverTemporaryFile) {
  TempDir dir;
  std::filesystem::path path = dir.path() / "config.toml";
  write_test_file(path, "old");
  // The leftover sits at the target's name with ".tmp" added and is readable by everyone. Neither
  // its text nor its 0644 may reach the new file, which has to end up as 0600.
  write_test_file(path.string() + ".tmp", "half-written token");
  ::chmod((path.string() + ".tmp").c_str(), 0644);
  ASSERT_TRUE(write_private_file(path, "new", 0600));
  EXPECT_EQ(read_test_file(path), "new");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(WritePrivateFile, FailedMoveLeavesTargetAndNoTemporaryFile) {
  TempDir dir;
  // A directory in the target's place cannot be replaced by a file.
  std::filesystem::path path = dir.path() / "config.toml";
  std::filesystem::create_directory(path);
  // Keeps the directory from being empty, and so from being removed to make room for the file.
  write_test_file(path / "keep", "x");
  Status written = write_private_file(path, "token", 0600);
  ASSERT_FALSE(written);
  EXPECT_TRUE(std::filesystem::is_directory(path));
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
}

TEST(WritePrivateFile, UnwritableDirectoryFailsNamingTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  std::filesystem::path locked = dir.path() / "locked";
  std::filesystem::create_directory(locked);
  ::chmod(locked.c_str(), 0500);
  // Mode 0500 allows entering and listing the directory but not creating names in it. The mode is
  // restored before the assertions, so that the directory can be deleted even if one fails.
  Status written = write_private_file(locked / "config.toml", "token", 0600);
  ::chmod(locked.c_str(), 0700);
  ASSERT_FALSE(written);
  // The message names the file the caller asked for, not a temporary one.
  EXPECT_EQ(written.error().to_string(),
            "writing " + (locked / "config.toml").string() + ": Permission denied (os error 13)");
}

namespace fs = std::filesystem;

// Uses lstat, so a symbolic link is described itself rather than what it leads to. On failure the
// test is marked as failed but goes on with a zeroed struct.
struct stat stat_of(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st;
}

mode_t mode_bits(const fs::path& path) { return stat_of(path).st_mode & 07777; }

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Root may hand a file to another owner; anyone else only keeps their own.
bool can_change_owners() { return ::geteuid() == 0; }

// Sets the umask for the lifetime of the object.
class Umask {
 public:
  // umask returns the mask it replaces, so one call both sets the new one and yields the value to
  // restore.
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(WriteHostFile, NewFileGetsTheModeAndGroupAskedFor) {
  TempDir dir;
  // This mask would cut 0644 down to 0600, so the modes checked below show that the one asked for
  // is applied in full.
  Umask strict(077);
  // Only root may give a file to an arbitrary group, and the number needs no entry in the group
  // database. Other users can only ask for a group of their own.
  const gid_t group = can_change_owners() ? 4242 : ::getgid();
  const fs::path path = dir.path() / "etc/default/vector";
  ASSERT_TRUE(write_host_file(path, "A=1\n", HostFileRights{.mode = 0644, .group = group}));
  EXPECT_EQ(read_test_file(path), "A=1\n");
  EXPECT_EQ(mode_bits(path), 0644u);
  EXPECT_EQ(stat_of(path).st_gid, group);
  EXPECT_EQ(stat_of(path).st_uid, ::geteuid());
  // Parent directories are made for the service to reach, not with the
  // file's own mode.
  EXPECT_EQ(mode_bits(dir.path() / "etc/default"), 0700u);

  // Without a group in the rights, the file gets the effective group of the process.
  ASSERT_TRUE(write_host_file(dir.path() / "key.pem", "k", HostFileRights{.mode = 0640}));
  EXPECT_EQ(mode_bits(dir.path() / "key.pem"), 0640u);
  EXPECT_EQ(stat_of(dir.path() / "key.pem").st_gid, ::getegid());
}

TEST(WriteHostFile, ExistingFileKeepsItsModeAndOwnerWhenAsked) {
  TempDir dir;
  const fs::path path = dir.path() / "logstash.yml";
  write_test_file(path, "old: 1\n");
  // 0604 differs from the 0640 asked for below, so a kept mode cannot be mistaken for a requested
  // one.
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  const uid_t owner = can_change_owners() ? 1234 : ::geteuid();
  const gid_t group = can_change_owners() ? 2345 : ::getegid();
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);

  // The file exists, so keep_existing must override both the mode and the group given here.
  ASSERT_TRUE(
      write_host_file(path, "new: 2\n", HostFileRights{.mode = 0640, .group = ::getegid() + 1, .keep_existing = true}));
  EXPECT_EQ(read_test_file(path), "new: 2\n");
  EXPECT_EQ(mode_bits(path), 0604u);
  EXPECT_EQ(stat_of(path).st_uid, owner);
  EXPECT_EQ(stat_of(path).st_gid, group);

  // Without keep_existing the rights asked for win over the old file's.
  ASSERT_TRUE(write_host_file(path, "newer: 3\n", HostFileRights{.mode = 0640}));
  EXPECT_EQ(mode_bits(path), 0640u);
  EXPECT_EQ(stat_of(path).st_uid, ::geteuid());
}

// There is no old file to keep anything from, so the requested mode applies despite keep_existing.
TEST(WriteHostFile, KeepExistingGivesANewFileTheModeAskedFor) {
  TempDir dir;
  const fs::path path = dir.path() / "glimmerwick.conf";
  ASSERT_TRUE(write_host_file(path, "x", HostFileRights{.mode = 0644, .keep_existing = true}));
  EXPECT_EQ(mode_bits(path), 0644u);
}

TEST(WriteHostFile, SymbolicLinksAreFollowedAndStayLinks) {
  TempDir dir;
  fs::create_directories(dir.path() / "real");
  const fs::path target = dir.path() / "real/vector.env";
  write_test_file(target, "old\n");
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  fs::create_directories(dir.path() / "etc/default");
  // A relative link to a link to the file.
  fs::create_symlink("../real/vector.env", dir.path() / "etc/hop");
  // Each relative link is resolved from its own directory: etc/default/vector leads to etc/hop,
  // and that to real/vector.env.
  fs::create_symlink("../hop", dir.path() / "etc/default/vector");
  const fs::path link = dir.path() / "etc/default/vector";

  ASSERT_TRUE(write_host_file(link, "new\n", HostFileRights{.mode = 0640, .keep_existing = true}));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "etc/hop"));
  EXPECT_EQ(fs::read_symlink(link), "../hop");
  EXPECT_EQ(read_test_file(target), "new\n");
  // The kept mode is that of the file at the end of the chain, not the 0640 asked for.
  EXPECT_EQ(mode_bits(target), 0600u);
  // Nothing staged beside the link or beside the file is left.
  EXPECT_EQ(names_in(dir.path() / "etc/default"), std::vector<std::string>{"vector"});
  EXPECT_EQ(names_in(dir.path() / "real"), std::vector<std::string>{"vector.env"});
}

// Enrollment files hold the agent's token: a write killed before its rename
// leaves one, which the next write of the same file removes.
TEST(WriteHostFile, TheLeftoversOfEarlierWritesOfTheFileGo) {
  TempDir dir;
  fs::create_directories(dir.path() / "etc/vector");
  const fs::path target = dir.path() / "etc/vector/bootstrap.yaml";
  // Both leftovers have a valid twelve-character suffix; only the target's name inside them
  // decides which one goes.
  write_test_file(dir.path() / "etc/vector/.bootstrap.yaml.k1ll3d0000ab.tmp", "token: half");
  write_test_file(dir.path() / "etc/vector/.vector.yaml.k1ll3d0000ab.tmp", "someone else's");
  ASSERT_TRUE(write_host_file(target, "token: new\n", HostFileRights{.mode = 0640}));
  EXPECT_EQ(names_in(dir.path() / "etc/vector"),
            (std::vector<std::string>{".vector.yaml.k1ll3d0000ab.tmp", "bootstrap.yaml"}));
}

TEST(WriteHostFile, ADanglingLinkIsReplacedByTheFile) {
  TempDir dir;
  const fs::path link = dir.path() / "vector";
  fs::create_symlink(dir.path() / "missing/vector.env", link);
  ASSERT_TRUE(write_host_file(link, "x\n", HostFileRights{.mode = 0640}));
  EXPECT_FALSE(fs::is_symlink(link));
  EXPECT_EQ(read_test_file(link), "x\n");
  // Writing through the link would have needed this directory, so its absence shows that the link
  // was replaced, not followed.
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

TEST(RefuseLinksOutOf, OnlyLinksLeadingOutOfTheRootAreRefused) {
  TempDir dir;
  const fs::path root = dir.path() / "image";
  fs::create_directories(root / "etc/default");
  fs::create_directories(root / "srv");
  fs::create_directories(dir.path() / "host/etc");
  write_test_file(dir.path() / "host/etc/env", "HOST\n");
  fs::create_symlink("../../srv/vector.env", root / "etc/default/vector");     // stays inside
  fs::create_symlink("../../../host/etc/env", root / "etc/default/logstash");  // leads out, relative
  fs::create_symlink(dir.path() / "host/etc", root / "etc/vector");            // a directory out
  // hop leads to etc/vector, which leads out. The error expected below names etc/hop, the link met
  // on the path given, not the second link.
  fs::create_symlink("vector", root / "etc/hop");                              // inside, then out
  fs::create_symlink(dir.path() / "host/missing", root / "etc/default/dangling");
  // The root itself may be reached through a link, so links have to be judged by where the root
  // really is, not by how it is spelled.
  fs::create_symlink(root, dir.path() / "image-link");
  fs::create_symlink("loop", root / "etc/loop");
  struct Case {
    std::string name;
    fs::path root;
    fs::path path;
    std::string error;  // "" when it passes
  };
  const std::string out = " is a symbolic link leading out of ";
  const std::vector<Case> cases = {
      {"no link", root, root / "etc/default/plain", ""},
      {"missing directories", root, root / "etc/systemd/system/x.conf", ""},
      {"a link inside the root", root, root / "etc/default/vector", ""},
      {"a file linked out", root, root / "etc/default/logstash",
       (root / "etc/default/logstash").string() + out + root.string()},
      {"a directory linked out", root, root / "etc/vector/glimmerwick.toml",
       (root / "etc/vector").string() + out + root.string()},
      {"a link to a link out", root, root / "etc/hop/x", (root / "etc/hop").string() + out + root.string()},
      {"a dangling link is replaced, not followed", root, root / "etc/default/dangling", ""},
      {"so is a link that loops", root, root / "etc/loop", ""},
      {"a root reached through a link", dir.path() / "image-link", dir.path() / "image-link/etc/default/vector", ""},
      {"the root / holds every link", "/", root / "etc/default/logstash", ""},
  };
  for (const auto& c : cases) {
    const Status got = refuse_links_out_of(c.root, c.path);
    if (c.error.empty()) {
      EXPECT_TRUE(got.ok()) << c.name << ": " << got.error().to_string();
    } else {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error().to_string(), c.error) << c.name;
    }
  }
}

// The names created in a directory while a file is written there, as the
// kernel reports them.
class CreatedNames {
 public:
  // IN_NONBLOCK makes read() stop with an error once the queue is empty instead of waiting for
  // more events. Watching starts here, so the object must exist before the writes it is to
  // observe.
  explicit CreatedNames(const fs::path& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  }
  ~CreatedNames() { ::close(fd_); }

  // Drains the queue, so a second call would report only names created since the first.
  std::vector<std::string> read() const {
    std::vector<std::string> names;
    // The buffer is read as inotify_event structs, so it needs their alignment.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return names;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // Renames into place arrive as IN_MOVED_TO and are left out; they carry the final ".conf"
        // name, which would fail the check on temporary names.
        if (event->len > 0 && (event->mask & IN_CREATE)) names.emplace_back(event->name);
        // Events vary in size: len counts the name with its padding, and the next header starts
        // right after it.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
  }

 private:
  int fd_;
};

// systemd reads every "*.conf" of a drop-in directory, so a file staged
// there must never look like one, not even for a moment.
TEST(WriteHostFile, TheTemporaryFileNeverEndsInConfAndIsGoneAfterwards) {
  TempDir dir;
  const fs::path drop_in = dir.path() / "vector.service.d";
  fs::create_directories(drop_in);
  write_test_file(drop_in / "glimmerwick.conf", "old");
  // Created after the old file is written, so that file's own creation is not counted.
  const CreatedNames created(drop_in);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(write_host_file(drop_in / "glimmerwick.conf", "[Service]\n", HostFileRights{.keep_existing = true}));
  }
  const std::vector<std::string> names = created.read();
  // Twenty writes give exactly one created name each.
  ASSERT_EQ(names.size(), 20u);
  for (const std::string& name : names) {
    EXPECT_FALSE(name.ends_with(".conf")) << name;
    EXPECT_TRUE(name.starts_with(".")) << name;
  }
  EXPECT_EQ(names_in(drop_in), std::vector<std::string>{"glimmerwick.conf"});
  EXPECT_EQ(read_test_file(drop_in / "glimmerwick.conf"), "[Service]\n");
}

// The error of writing `path`, or "written", as a user without special
// rights: root writes anywhere, so as root the write runs in a child that
// has given root up.
std::string write_without_privileges(const fs::path& path) {
  auto attempt = [&]() -> std::string {
    auto status = write_host_file(path, "new\n", HostFileRights{.keep_existing = true});
    return status ? "written" : status.error().to_string();
  };
  if (::geteuid() != 0) return attempt();
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    constexpr uid_t kNobody = 65534;
    // The groups go first, because after setuid the process no longer has the right to change
    // them. _exit ends the child without running the destructors and test clean-up that belong to
    // the parent.
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const std::string text = attempt();
    const ssize_t written = ::write(pipe_fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  // The loop ends at end of file, which comes only when no write end is open, hence the parent
  // closes its own first. Reading before waitpid also keeps the child from blocking on a full
  // pipe.
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // Exit status 2 means the child could not give up root, and 1 that its answer was not written
  // whole.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the unprivileged child failed";
  return text;
}

TEST(WriteHostFile, ErrorsLeaveTheOldFileAndNoTemporary) {
  TempDir dir;
  // A parent that is a file.
  write_test_file(dir.path() / "etc", "not a directory");
  auto not_a_directory = write_host_file(dir.path() / "etc/vector/x.toml", "x", HostFileRights{});
  ASSERT_FALSE(not_a_directory);
  EXPECT_FALSE(not_a_directory.error().to_string().empty());
  EXPECT_EQ(read_test_file(dir.path() / "etc"), "not a directory");

  // A directory without write permission.
  const fs::path locked = dir.path() / "locked";
  fs::create_directories(locked);
  write_test_file(locked / "logstash.yml", "old\n");
  // The unprivileged child needs search permission here to reach "locked" at all; otherwise the
  // denial would come from the wrong directory.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::string error = write_without_privileges(locked / "logstash.yml");
  // The first letter is left out so that either case of it matches.
  EXPECT_NE(error.find("ermission denied"), std::string::npos) << error;
  EXPECT_EQ(read_test_file(locked / "logstash.yml"), "old\n");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"logstash.yml"});
  // Gives back write permission, without which a user other than root could not delete the file
  // inside.
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
}

}  // namespace
}  // namespace wick
