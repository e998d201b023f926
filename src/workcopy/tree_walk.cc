#include "workcopy/tree_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/fd_closer.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "workcopy/helper_threads.h"

namespace wick {
namespace {

// Below this many directories waiting, a thread costs more than it saves.
constexpr std::size_t kMinQueuedForHelpers = 4;

// A walk of one tree shared by the calling thread and a few helpers. Each
// directory read is a node; the nodes keep what their reads found, so that
// the result can be put in the order of a one-directory-at-a-time walk.
class TreeWalk {
 public:
  TreeWalk(const std::filesystem::path& dir, FileSystem& fs) : dir_(dir), fs_(fs) {
    tree_error_ = fs.open(dir, O_PATH | O_DIRECTORY, 0, tree_fd_);
    nodes_.push_back(std::make_unique<Node>());
    queue_.push_back(0);
  }
  ~TreeWalk() {
    join_helpers();
    if (tree_fd_ >= 0) ::close(tree_fd_);
  }
  TreeWalk(const TreeWalk&) = delete;
  TreeWalk& operator=(const TreeWalk&) = delete;

  // The whole walk, and what it found in the order of a
  // one-directory-at-a-time walk.
  Result<std::vector<WalkedFile>> run() {
    work(true);
    join_helpers();
    std::size_t count = 0;
    for (const std::unique_ptr<Node>& node : nodes_) count += node->listing.files.size();
    std::vector<WalkedFile> files;
    files.reserve(count);
    std::vector<std::size_t> pending{0};
    while (!pending.empty()) {
      Node& node = *nodes_[pending.back()];
      pending.pop_back();
      for (WalkedFile& file : node.listing.files) files.push_back(std::move(file));
      WICK_TRY(node.listing.status);
      pending.insert(pending.end(), node.children.begin(), node.children.end());
    }
    return files;
  }

 private:
  // Reads directories until none is left to read and none is being read.
  // The calling thread starts the helpers once there is work to share.
  void work(bool caller) {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [&] { return !queue_.empty() || busy_ == 0; });
      if (queue_.empty()) return;
      Node& node = *nodes_[queue_.back()];
      queue_.pop_back();
      ++busy_;
      lock.unlock();
      read(node);
      lock.lock();
      for (std::string& below : node.listing.subdirectories) {
        node.children.push_back(nodes_.size());
        queue_.push_back(nodes_.size());
        nodes_.push_back(std::make_unique<Node>(Node{std::move(below), {}, {}}));
      }
      --busy_;
      ready_.notify_all();
      if (caller && !helpers_started_ && queue_.size() >= kMinQueuedForHelpers) {
        helpers_started_ = true;
        lock.unlock();
        start_helpers();
        lock.lock();
      }
    }
  }

  void join_helpers() {
    for (std::thread& helper : helpers_) helper.join();
    helpers_.clear();
  }

  struct Node {
    std::string below;
    DirectoryListing listing;
    std::vector<std::size_t> children;
  };

  void read(Node& node) {
    if (tree_fd_ < 0) {
      node.listing.status = reading_error(system_error(tree_error_), dir_);
      return;
    }
    node.listing = list_directory(dir_, tree_fd_, node.below, fs_);
    // Past a failure a walk goes no further.
    if (!node.listing.status) node.listing.subdirectories.clear();
  }

  void start_helpers() {
    helpers_ = start_helper_threads([this] { work(false); });
  }

  const std::filesystem::path& dir_;
  FileSystem& fs_;
  int tree_fd_ = -1;
  int tree_error_ = 0;
  std::mutex mutex_;
  std::condition_variable ready_;
  // Pointers, so that a node being read stays where it is while others are added.
  std::vector<std::unique_ptr<Node>> nodes_;
  std::vector<std::size_t> queue_;
  unsigned busy_ = 0;
  bool helpers_started_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace

bool is_spec_file_name(std::string_view name) { return name.size() >= 5 && name.ends_with(".toml"); }

bool worth_a_look(std::string_view name, unsigned char type) {
  if (name.empty() || name.front() == '.') return false;
  return type == DT_UNKNOWN || type == DT_DIR || (type == DT_REG && is_spec_file_name(name));
}

WalkedEntry walked_entry(std::string_view name, unsigned char type, const struct stat* st) {
  if (type == DT_DIR) return WalkedEntry::kDirectory;
  if (!st) return WalkedEntry::kSkipped;
  // Replaced since the directory was read, or typed only by the stat.
  if (S_ISDIR(st->st_mode)) return type == DT_UNKNOWN ? WalkedEntry::kDirectory : WalkedEntry::kSkipped;
  return S_ISREG(st->st_mode) && is_spec_file_name(name) ? WalkedEntry::kFile : WalkedEntry::kSkipped;
}

DirectoryListing list_directory(const std::filesystem::path& dir, int tree_fd, const std::string& below,
                                FileSystem& fs) {
  DirectoryListing out;
  int fd = -1;
  if (const int error = fs.open_at(tree_fd, below.empty() ? "." : below, O_RDONLY | O_DIRECTORY, fd); error != 0) {
    out.status = reading_error(system_error(error), below.empty() ? dir : dir / below);
    return out;
  }
  const FdCloser closer{fd};
  std::vector<DirectoryEntry> entries;
  const int listed = fs.read_directory(fd, entries);
  const std::string prefix = below.empty() ? std::string() : below + '/';
  for (const DirectoryEntry& e : entries) {
    if (!worth_a_look(e.name, e.type)) continue;
    struct stat st;
    // A directory needs no stat; a file's stat is its stamp.
    if (e.type != DT_DIR) {
      if (const int error = fs.stat_at(fd, e.name, st); error != 0) {
        out.status = system_error(error);
        return out;
      }
    }
    switch (walked_entry(e.name, e.type, e.type == DT_DIR ? nullptr : &st)) {
      case WalkedEntry::kDirectory:
        out.subdirectories.push_back(prefix + e.name);
        break;
      case WalkedEntry::kFile:
        out.files.push_back(WalkedFile{prefix + e.name, file_stamp_of(st)});
        break;
      case WalkedEntry::kSkipped:
        break;
    }
  }
  // What was read before a failure is kept, as the list above holds it.
  if (listed != 0) out.status = system_error(listed);
  return out;
}

Result<std::vector<WalkedFile>> walk_tree_files(const std::filesystem::path& dir, FileSystem& fs) {
  TreeWalk walk(dir, fs);
  return walk.run();
}

}  // namespace wick
