#include "core/file_text_set.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>

#include "core/bounded_read.h"

namespace wick {

// One mapped file: its bytes, its index in the set, the file it maps, and
// whether its pages were found gone.
struct MappedText {
  // Built in place (its flag cannot move), by a constructor rather than as an
  // aggregate: not every compiler builds aggregates from parentheses.
  MappedText(char* begin, std::size_t length, std::size_t index, std::filesystem::path path, dev_t device, ino_t inode)
      : begin(begin), length(length), index(index), path(std::move(path)), device(device), inode(inode) {}

  char* begin;
  std::size_t length;
  std::size_t index;
  std::filesystem::path path;
  dev_t device;
  ino_t inode;
  std::atomic<bool> truncated{false};
};

struct FileTextSet::Mappings {
  // In address order, as the files lie in the reserved range; the signal
  // handler searches it and changes nothing in it but the flags.
  std::deque<MappedText> texts;
  // One reserved range holds every file's pages, so that one call unmaps
  // them all: unmapping takes each CPU the process ran on a message, which
  // a loaded machine answers slowly, once per call.
  char* region = nullptr;
  std::size_t region_size = 0;
  struct sigaction previous {};
  bool handling = false;

  ~Mappings();
};

namespace {

long page_size() {
  static const long size = ::sysconf(_SC_PAGESIZE);
  return size;
}

// The set whose mappings the handler guards. The signal is the process's,
// so its guard is too: one set at a time.
std::atomic<FileTextSet::Mappings*> guarded{nullptr};

void on_sigbus(int signal, siginfo_t* info, void*) {
  FileTextSet::Mappings* set = guarded.load();
  char* const at = static_cast<char*>(info->si_addr);
  if (set != nullptr) {
    auto& texts = set->texts;
    auto it =
        std::upper_bound(texts.begin(), texts.end(), at, [](char* a, const MappedText& t) { return a < t.begin; });
    if (it != texts.begin()) {
      MappedText& text = *std::prev(it);
      if (at < text.begin + text.length) {
        // Zero pages from the one that faulted to the mapping's end, so that
        // the read goes on; mmap is a plain system call here.
        char* const page = text.begin + ((at - text.begin) / page_size()) * page_size();
        const std::size_t rest = static_cast<std::size_t>(text.begin + text.length - page);
        if (::mmap(page, rest, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) != MAP_FAILED) {
          text.truncated.store(true);
          return;
        }
      }
    }
  }
  // Not ours: the action there was before ours (the default, or a
  // sanitizer's report), which the repeated fault then meets.
  if (set != nullptr) {
    ::sigaction(signal, &set->previous, nullptr);
  } else {
    ::signal(signal, SIG_DFL);
  }
}

std::optional<std::size_t> mappable_size(const std::filesystem::path& path, std::size_t max_bytes) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) return std::nullopt;
  const auto size = static_cast<std::size_t>(st.st_size);
  if (size > max_bytes) return std::nullopt;
  return size;
}

std::size_t page_rounded(std::size_t size) {
  const auto page = static_cast<std::size_t>(page_size());
  return (size + page - 1) / page * page;
}

// The file mapped whole at `at` (`st` what fstat says of it), or false when
// it is no longer the regular file stat saw (the caller then reads it as any
// other file).
bool map_file(const std::filesystem::path& path, std::size_t size, char* at, struct stat& st) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  void* mapped = MAP_FAILED;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::size_t>(st.st_size) == size) {
    mapped = ::mmap(at, size, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0);
    // A failed fixed mapping may have left a hole in the reserved range,
    // which another mapping could take and the set's unmapping then remove.
    if (mapped == MAP_FAILED)
      ::mmap(at, size, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED | MAP_NORESERVE, -1, 0);
  }
  ::close(fd);
  return mapped != MAP_FAILED;
}

// A file cut short within its last page faults on nothing: the page's tail
// just reads as zero bytes. Its size tells.
bool shrunk(const MappedText& text) {
  struct stat st {};
  return ::stat(text.path.c_str(), &st) == 0 && st.st_dev == text.device && st.st_ino == text.inode &&
         static_cast<std::size_t>(st.st_size) < text.length;
}

}  // namespace

FileTextSet::Mappings::~Mappings() {
  if (handling) ::sigaction(SIGBUS, &previous, nullptr);
  Mappings* self = this;
  guarded.compare_exchange_strong(self, nullptr);
  if (region != nullptr) ::munmap(region, region_size);
}

std::variant<FileTextSet, FileTextSet::Failure> FileTextSet::read(std::span<const std::filesystem::path> paths,
                                                                  std::size_t max_bytes) {
  FileTextSet set;
  set.texts_.resize(paths.size());
  auto mappings = std::make_unique<Mappings>();
  // The guard is the process's: a set made while another lives reads its
  // files into memory.
  Mappings* none = nullptr;
  const bool mapping = guarded.compare_exchange_strong(none, mappings.get());
  std::vector<std::optional<std::size_t>> sizes(paths.size());
  std::size_t total = 0;
  for (std::size_t i = 0; mapping && i < paths.size(); ++i) {
    sizes[i] = mappable_size(paths[i], max_bytes);
    if (sizes[i]) total += page_rounded(*sizes[i]);
  }
  if (total > 0) {
    void* region = ::mmap(nullptr, total, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (region != MAP_FAILED) {
      mappings->region = static_cast<char*>(region);
      mappings->region_size = total;
    }
  }
  std::vector<std::size_t> unmapped;
  char* at = mappings->region;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    char* const begin = at;
    if (sizes[i] && begin != nullptr) at += page_rounded(*sizes[i]);
    struct stat st {};
    if (!sizes[i] || begin == nullptr || !map_file(paths[i], *sizes[i], begin, st)) {
      unmapped.push_back(i);
      continue;
    }
    mappings->texts.emplace_back(begin, *sizes[i], i, paths[i], st.st_dev, st.st_ino);
    set.texts_[i] = std::string_view(begin, *sizes[i]);
  }
  if (mapping && !mappings->texts.empty()) {
    // Mapping touched no page: the handler is in place before the first is.
    struct sigaction action {};
    action.sa_sigaction = on_sigbus;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    mappings->handling = true;
    if (::sigaction(SIGBUS, &action, &mappings->previous) != 0) {
      // Without the guard no page may be touched: every file is read instead.
      mappings->handling = false;
      guarded.store(nullptr);
      for (const MappedText& text : mappings->texts) unmapped.push_back(text.index);
      std::sort(unmapped.begin(), unmapped.end());
      mappings = std::make_unique<Mappings>();
    }
  }
  set.mappings_ = std::move(mappings);
  for (const std::size_t i : unmapped) {
    auto bytes = read_file_within(paths[i], max_bytes);
    if (!bytes) return Failure{i, std::move(bytes).error()};
    set.texts_[i] = set.own_.emplace_back(std::move(*bytes));
  }
  return set;
}

std::optional<std::size_t> FileTextSet::truncated() const {
  if (!mappings_) return std::nullopt;
  // The mapped texts are kept in the order of their paths: the first found is the first cut.
  for (const MappedText& text : mappings_->texts) {
    if (text.truncated.load() || shrunk(text)) return text.index;
  }
  return std::nullopt;
}

FileTextSet::FileTextSet() = default;
FileTextSet::FileTextSet(FileTextSet&& other) noexcept = default;
FileTextSet& FileTextSet::operator=(FileTextSet&& other) noexcept = default;
FileTextSet::~FileTextSet() = default;

}  // namespace wick
