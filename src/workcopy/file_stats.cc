#include "workcopy/file_stats.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <system_error>
#include <thread>

namespace wick {
namespace {

// Few enough that the two trees a walk lists at once stay within a small
// machine's cores; below kMinFilesForHelpers a thread costs more than it saves.
constexpr unsigned kMaxHelpers = 3;
constexpr std::size_t kMinFilesForHelpers = 512;
// Files handed out at a time: large enough that the shared counter is rarely
// touched, small enough that a slow share does not hold up the others.
constexpr std::size_t kStatBlock = 64;

class StatJob {
 public:
  StatJob(const std::filesystem::path& dir, const std::vector<std::string>& paths, std::vector<FileStat>& out)
      : dir_(dir), paths_(paths), out_(out) {
    dir_fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  ~StatJob() {
    if (dir_fd_ >= 0) ::close(dir_fd_);
  }
  StatJob(const StatJob&) = delete;
  StatJob& operator=(const StatJob&) = delete;

  // Takes blocks of files until none are left.
  void work() {
    for (;;) {
      const std::size_t begin = next_.fetch_add(kStatBlock, std::memory_order_relaxed);
      if (begin >= paths_.size()) return;
      const std::size_t end = std::min(begin + kStatBlock, paths_.size());
      for (std::size_t i = begin; i < end; ++i) stat_one(i);
    }
  }

 private:
  void stat_one(std::size_t i) {
    FileStat& result = out_[i];
    // Relative to the open tree the kernel walks only the names below it;
    // without it, the whole path.
    struct stat st;
    const int status = dir_fd_ >= 0 ? ::fstatat(dir_fd_, paths_[i].c_str(), &st, AT_SYMLINK_NOFOLLOW)
                                    : ::lstat((dir_ / paths_[i]).c_str(), &st);
    if (status != 0) {
      result.error = errno;
      return;
    }
    result.stamp = file_stamp_of(st);
    result.mode = st.st_mode;
  }

  const std::filesystem::path& dir_;
  const std::vector<std::string>& paths_;
  std::vector<FileStat>& out_;
  int dir_fd_ = -1;
  std::atomic<std::size_t> next_{0};
};

unsigned helper_count(std::size_t files) {
  if (files < kMinFilesForHelpers) return 0;
  const unsigned cores = std::thread::hardware_concurrency();
  return std::min(kMaxHelpers, cores > 1 ? cores - 1 : 0u);
}

}  // namespace

std::vector<FileStat> stat_files_below(const std::filesystem::path& dir, const std::vector<std::string>& paths) {
  std::vector<FileStat> out(paths.size());
  StatJob job(dir, paths, out);
  std::vector<std::thread> helpers;
  const unsigned wanted = helper_count(paths.size());
  for (unsigned i = 0; i < wanted; ++i) {
    try {
      helpers.emplace_back([&job] { job.work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
  job.work();
  for (std::thread& helper : helpers) helper.join();
  return out;
}

}  // namespace wick
