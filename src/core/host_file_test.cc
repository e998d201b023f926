#include "core/host_file.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/testing/temp_dir.h"

namespace wick {
namespace {

namespace fs = std::filesystem;

struct stat stat_of(const fs::path& path) {
  struct stat st{};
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
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(WriteHostFile, NewFileGetsTheModeAndGroupAskedFor) {
  TempDir dir;
  Umask strict(077);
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

  ASSERT_TRUE(write_host_file(dir.path() / "key.pem", "k", HostFileRights{.mode = 0640}));
  EXPECT_EQ(mode_bits(dir.path() / "key.pem"), 0640u);
  EXPECT_EQ(stat_of(dir.path() / "key.pem").st_gid, ::getegid());
}

TEST(WriteHostFile, ExistingFileKeepsItsModeAndOwnerWhenAsked) {
  TempDir dir;
  const fs::path path = dir.path() / "logstash.yml";
  write_test_file(path, "old: 1\n");
  ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
  const uid_t owner = can_change_owners() ? 1234 : ::geteuid();
  const gid_t group = can_change_owners() ? 2345 : ::getegid();
  ASSERT_EQ(::chown(path.c_str(), owner, group), 0);

  ASSERT_TRUE(write_host_file(path, "new: 2\n",
                              HostFileRights{.mode = 0640, .group = ::getegid() + 1, .keep_existing = true}));
  EXPECT_EQ(read_test_file(path), "new: 2\n");
  EXPECT_EQ(mode_bits(path), 0604u);
  EXPECT_EQ(stat_of(path).st_uid, owner);
  EXPECT_EQ(stat_of(path).st_gid, group);

  // Without keep_existing the rights asked for win over the old file's.
  ASSERT_TRUE(write_host_file(path, "newer: 3\n", HostFileRights{.mode = 0640}));
  EXPECT_EQ(mode_bits(path), 0640u);
  EXPECT_EQ(stat_of(path).st_uid, ::geteuid());
}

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
  fs::create_symlink("../hop", dir.path() / "etc/default/vector");
  const fs::path link = dir.path() / "etc/default/vector";

  ASSERT_TRUE(write_host_file(link, "new\n", HostFileRights{.mode = 0640, .keep_existing = true}));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "etc/hop"));
  EXPECT_EQ(fs::read_symlink(link), "../hop");
  EXPECT_EQ(read_test_file(target), "new\n");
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
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
}

// The names created in a directory while a file is written there, as the
// kernel reports them.
class CreatedNames {
 public:
  explicit CreatedNames(const fs::path& dir) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(fd_, 0);
    EXPECT_GE(::inotify_add_watch(fd_, dir.c_str(), IN_CREATE | IN_MOVED_TO), 0);
  }
  ~CreatedNames() { ::close(fd_); }

  std::vector<std::string> read() const {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return names;
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && (event->mask & IN_CREATE)) names.emplace_back(event->name);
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
  const CreatedNames created(drop_in);
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(write_host_file(drop_in / "glimmerwick.conf", "[Service]\n", HostFileRights{.keep_existing = true}));
  }
  const std::vector<std::string> names = created.read();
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
    if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
    const std::string text = attempt();
    const ssize_t written = ::write(pipe_fds[1], text.data(), text.size());
    ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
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
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::string error = write_without_privileges(locked / "logstash.yml");
  EXPECT_NE(error.find("ermission denied"), std::string::npos) << error;
  EXPECT_EQ(read_test_file(locked / "logstash.yml"), "old\n");
  EXPECT_EQ(names_in(locked), std::vector<std::string>{"logstash.yml"});
  ASSERT_EQ(::chmod(locked.c_str(), 0755), 0);
}

}  // namespace
}  // namespace wick
