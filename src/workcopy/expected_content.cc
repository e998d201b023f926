/*
 * Turns file contents into expectations and compares later looks against them by SHA-256.
 * Expectations come either from a tree already in memory or from a fresh look at the disk; a later
 * look then goes through holds_expected. Each look ends as absent, a readable file or something
 * else, and I/O failures come back as errors naming the file, so an unreadable file does not pass
 * for a missing one.
 */
#include "workcopy/expected_content.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/fd_closer.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/sha256.h"
#include "workcopy/file_access.h"

namespace wick {

ExpectedContent ExpectedContent::of(std::string_view bytes) { return ExpectedContent{sha256_hex(bytes)}; }

Result<TargetLook> look_at_target(const std::filesystem::path& file, FileSystem& fs, const ChangeTimeCalls& calls) {
  // Non-blocking, so that a FIFO put there cannot hang the open.
  int fd = -1;
  if (const int error = fs.open(file, O_RDONLY | O_NONBLOCK | O_NOFOLLOW, 0, fd); error != 0) {
    TargetLook look;
    if (error == ENOENT || error == ENOTDIR) return look;
    // O_NOFOLLOW makes the open fail with ELOOP when the last name is a link; lstat then stamps
    // the link itself. If the loop lies in a parent directory, lstat fails too and the error is
    // returned.
    if (error != ELOOP) return reading_error(system_error(error), file);
    struct stat st;
    if (const int status = fs.lstat(file, st); status != 0) return reading_error(system_error(status), file);
    look.kind = TargetLook::Kind::Other;
    look.stamp = file_stamp_of(st);
    return look;
  }
  const FdCloser closer{fd};
  return look_at_open_target(fd, file, calls);
}

Result<TargetLook> look_at_open_target(int fd, const std::filesystem::path& file, const ChangeTimeCalls& calls) {
  TargetLook look;
  struct stat st;
  // Three outcomes: an error fails the look, true means File, false means Other. False stays for a
  // non-regular or oversized file, and also comes from the read when the file grows past the limit
  // after the stat.
  Result<bool> within = false;
  if (calls.stat(fd, &st) != 0) {
    within = system_error(errno);
  } else if (S_ISREG(st.st_mode) && static_cast<std::uint64_t>(st.st_size) <= kWorkingCopyFileLimit) {
    look.stamp = file_stamp_of(st);
    within = read_open_file_within_limit(fd, static_cast<std::size_t>(st.st_size), look.bytes);
  } else {
    look.stamp = file_stamp_of(st);
  }
  if (!within) return reading_error(std::move(within).error(), file);
  look.kind = *within ? TargetLook::Kind::File : TargetLook::Kind::Other;
  return look;
}

bool holds_expected(const ExpectedContent& expected, const TargetLook& look) {
  switch (look.kind) {
    case TargetLook::Kind::Absent:
      return !expected.sha256;
    case TargetLook::Kind::File:
      // An expectation from matching_nothing() holds an empty string, so it fails here, as a
      // digest is 64 characters, and fails as Absent too, since the optional is set.
      return expected.sha256 && *expected.sha256 == sha256_hex(look.bytes);
    case TargetLook::Kind::Other:
      return false;
  }
  return false;
}

ExpectedTargets expected_from_tree(const SpecTree& read, const Overlay& changes) {
  ExpectedTargets expected;
  for (const auto& [path, content] : changes) {
    const auto found = read.find(path);
    expected.emplace_hint(expected.end(), path,
                          found == read.end() ? ExpectedContent::absent() : ExpectedContent::of(found->second));
  }
  return expected;
}

Result<LookedTargets> expect_as_now(const std::filesystem::path& root, const std::vector<std::string>& paths,
                                    FileSystem& fs) {
  LookedTargets looked;
  // Read once before the loop, so that no look in it began before this time.
  looked.seen.looked_at_ns = file_clock_now_ns();
  for (const std::string& path : paths) {
    WICK_ASSIGN(TargetLook look, look_at_target(root / path, fs));
    switch (look.kind) {
      case TargetLook::Kind::Absent:
        looked.expected[path] = ExpectedContent::absent();
        break;
      case TargetLook::Kind::File:
        looked.expected[path] = ExpectedContent::of(look.bytes);
        looked.seen.stamps[path] = look.stamp;
        break;
      case TargetLook::Kind::Other:
        looked.expected[path] = ExpectedContent::matching_nothing();
        break;
    }
  }
  return looked;
}

std::string TargetsChanged::message() const {
  std::string listed;
  for (const std::string& path : paths_) listed += (listed.empty() ? "" : ", ") + path;
  return listed + " changed while the " + running_ + " ran; nothing was written; run it again";
}

// Copies the paths and the name into the cause, so the error may outlive both arguments.
Error changed_while_running(const std::vector<std::string>& paths, std::string_view running) {
  return Error(TargetsChanged(paths, std::string(running)));
}

}  // namespace wick
