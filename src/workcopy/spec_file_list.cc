#include "workcopy/spec_file_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "checks/spec_file.h"
#include "core/file_context.h"
#include "core/io_error.h"
#include "core/unicode.h"
#include "workcopy/path_filter.h"
#include "workcopy/tree_walk.h"

namespace wick {
namespace {

// The entry for the file at `disk_path` below the tree, when that path
// keeps the spec-path rule.
std::optional<SpecFileEntry> spec_file_entry(std::string disk_path, const FileStamp& stamp) {
  SpecFileEntry entry;
  if (is_valid_utf8(disk_path)) {
    entry.spec_path = std::move(disk_path);
  } else {
    entry.spec_path = lossy_utf8(disk_path);
    entry.disk_path = std::move(disk_path);
  }
  if (!is_valid_spec_path(entry.spec_path)) return std::nullopt;
  entry.stamp = stamp;
  return entry;
}

// Lists one directory after another from `start` down, names looked up in
// the tree open at `tree_fd`.
Status walk_open_tree(const std::filesystem::path& dir, int tree_fd, const std::string& start,
                      const SpecFileVisitor& visit, FileSystem& fs) {
  std::vector<std::string> pending{start};
  while (!pending.empty()) {
    const std::string current = std::move(pending.back());
    pending.pop_back();
    DirectoryListing listing = list_directory(dir, tree_fd, current, fs);
    for (WalkedFile& file : listing.files) {
      std::optional<SpecFileEntry> entry = spec_file_entry(std::move(file.below), file.stamp);
      if (entry) WICK_TRY(visit(std::move(*entry)));
    }
    WICK_TRY(listing.status);
    for (std::string& below : listing.subdirectories) pending.push_back(std::move(below));
  }
  return {};
}

// The whole tree's spec files that `filter` selects, in the order the walk
// meets them.
Result<SpecFileList> list_whole_tree(const std::filesystem::path& dir, const PathFilter& filter, FileSystem& fs) {
  WICK_ASSIGN(std::vector<WalkedFile> found, walk_tree_files(dir, fs));
  SpecFileList files;
  files.reserve(found.size());
  for (WalkedFile& file : found) {
    std::optional<SpecFileEntry> entry = spec_file_entry(std::move(file.below), file.stamp);
    if (entry && filter.matches(entry->spec_path)) files.push_back(std::move(*entry));
  }
  return files;
}

// A filter that names no place on disk the way the tree's own names would:
// the empty filter (the whole tree), and a filter holding U+FFFD, which may
// stand for any name that is not UTF-8.
bool needs_whole_tree(std::string_view filter) {
  while (!filter.empty() && filter.back() == '/') filter.remove_suffix(1);
  return filter.empty() || filter.find("\xEF\xBF\xBD") != std::string_view::npos;
}

// Follows the names of `filter` down from `dir` as the walk of the whole
// tree would go: only through real directories whose names do not begin
// with '.'. What it reaches is walked when it is such a directory, and
// visited when it is a spec file.
Status visit_filter_target(const std::filesystem::path& dir, std::string_view filter, const SpecFileVisitor& visit,
                           FileSystem& fs) {
  while (!filter.empty() && filter.back() == '/') filter.remove_suffix(1);
  std::string below;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = filter.find('/', start);
    const bool last = slash == std::string_view::npos;
    const std::string_view name = filter.substr(start, last ? std::string_view::npos : slash - start);
    start = slash + 1;
    if (name.empty()) {
      if (last) break;
      continue;
    }
    if (name.front() == '.') return {};
    if (!below.empty()) below += '/';
    below += name;
    const std::filesystem::path at = dir / below;
    struct stat st;
    if (const int found = fs.lstat(at, st); found != 0) {
      if (found == ENOENT || found == ENOTDIR) return {};
      return reading_error(system_error(found), at);
    }
    if (!last) {
      if (!S_ISDIR(st.st_mode)) return {};
      continue;
    }
    if (S_ISDIR(st.st_mode)) return walk_spec_files(dir, below, visit, fs);
    if (!S_ISREG(st.st_mode) || !is_spec_file_name(name)) return {};
    std::optional<SpecFileEntry> entry = spec_file_entry(below, file_stamp_of(st));
    return entry ? visit(std::move(*entry)) : Status{};
  }
  return walk_spec_files(dir, below, visit, fs);
}

// Puts files[order[i]] at i for every i; `order` is a permutation of the
// positions and is left as the identity.
void permute(SpecFileList& files, std::vector<std::uint32_t>& order) {
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    if (order[i] == i) continue;
    SpecFileEntry first = std::move(files[i]);
    std::uint32_t at = i;
    while (order[at] != i) {
      const std::uint32_t from = order[at];
      files[at] = std::move(files[from]);
      order[at] = at;
      at = from;
    }
    files[at] = std::move(first);
    order[at] = at;
  }
}

// Sorts by spec path, keeping of equal paths the one visited last. The
// positions are sorted rather than the entries, which are large: a merge
// of whole entries would move each of them many times, through a buffer as
// large as the list.
void sort_keeping_last(SpecFileList& files) {
  std::vector<std::uint32_t> order(files.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return files[a].spec_path < files[b].spec_path; });
  // Of a run of equal paths the last position stays; the others go to the
  // end, to be dropped once in place.
  std::vector<std::uint32_t> dropped;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (i + 1 < order.size() && files[order[i]].spec_path == files[order[i + 1]].spec_path) {
      dropped.push_back(order[i]);
      continue;
    }
    order[kept++] = order[i];
  }
  std::copy(dropped.begin(), dropped.end(), order.begin() + static_cast<std::ptrdiff_t>(kept));
  permute(files, order);
  files.resize(kept);
}

}  // namespace

std::filesystem::path SpecFileEntry::file(const std::filesystem::path& dir) const {
  return dir / (disk_path.empty() ? spec_path : disk_path);
}

bool is_existing_directory(const std::filesystem::path& dir, FileSystem& fs) {
  struct stat st;
  return fs.stat(dir, st) == 0 && S_ISDIR(st.st_mode);
}

Status walk_spec_files(const std::filesystem::path& dir, const std::string& start, const SpecFileVisitor& visit,
                       FileSystem& fs) {
  int tree_fd = -1;
  if (const int error = fs.open(dir, O_PATH | O_DIRECTORY, 0, tree_fd); error != 0) {
    return reading_error(system_error(error), start.empty() ? dir : dir / start);
  }
  const Status walked = walk_open_tree(dir, tree_fd, start, visit, fs);
  ::close(tree_fd);
  return walked;
}

Result<SpecFileList> list_spec_files(const std::filesystem::path& dir, const std::set<std::string>& filters,
                                     FileSystem& fs) {
  SpecFileList files;
  if (!is_existing_directory(dir, fs)) return files;
  const PathFilter filter(filters);
  const SpecFileVisitor keep = [&](SpecFileEntry entry) -> Status {
    // A filter naming a file also names the directory of that name, and
    // "a.toml/" names only the directory: the filter itself decides.
    if (filter.matches(entry.spec_path)) files.push_back(std::move(entry));
    return {};
  };
  bool whole_tree = filters.empty();
  for (const std::string& f : filters) whole_tree = whole_tree || needs_whole_tree(f);
  if (whole_tree) {
    WICK_ASSIGN(files, list_whole_tree(dir, filter, fs));
  } else {
    for (const std::string& f : filters) WICK_TRY(visit_filter_target(dir, f, keep, fs));
  }
  sort_keeping_last(files);
  return files;
}

}  // namespace wick
