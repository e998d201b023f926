#include "workcopy/spec_file_list.h"

#include <sys/stat.h>

#include <cerrno>
#include <string_view>
#include <system_error>
#include <vector>

#include "checks/spec_file.h"
#include "core/io_error.h"
#include "core/unicode.h"
#include "workcopy/file_context.h"
#include "workcopy/path_filter.h"
#include "workcopy/spec_paths.h"

namespace wick {
namespace {

bool is_spec_file_name(std::string_view name) { return name.size() >= 5 && name.ends_with(".toml"); }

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
Status visit_filter_target(const std::filesystem::path& dir, std::string_view filter, const SpecFileVisitor& visit) {
  while (!filter.empty() && filter.back() == '/') filter.remove_suffix(1);
  std::filesystem::path at = dir;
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
    at /= std::string(name);
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) {
      if (errno == ENOENT || errno == ENOTDIR) return {};
      return reading_error(system_error(errno), at);
    }
    if (!last) {
      if (!S_ISDIR(st.st_mode)) return {};
      continue;
    }
    if (S_ISDIR(st.st_mode)) return walk_spec_files(dir, at, visit);
    if (!S_ISREG(st.st_mode) || !is_spec_file_name(lossy_utf8(std::string(name)))) return {};
    std::string spec_path = relative_spec_path(dir, at);
    if (!is_valid_spec_path(spec_path)) return {};
    return visit(std::move(spec_path), at);
  }
  return walk_spec_files(dir, dir, visit);
}

}  // namespace

bool is_existing_directory(const std::filesystem::path& dir) {
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

Status walk_spec_files(const std::filesystem::path& dir, const std::filesystem::path& start,
                       const SpecFileVisitor& visit) {
  std::vector<std::filesystem::path> pending{start};
  while (!pending.empty()) {
    const std::filesystem::path current = std::move(pending.back());
    pending.pop_back();
    std::error_code ec;
    std::filesystem::directory_iterator it(current, ec);
    if (ec) return reading_error(Error(io_error_text(ec)), current);
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const std::filesystem::path& path = it->path();
      const std::string name = lossy_utf8(path.filename().string());
      if (!name.empty() && name.front() == '.') continue;
      const std::filesystem::file_status status = it->symlink_status(ec);
      if (ec) return Error(io_error_text(ec));
      if (std::filesystem::is_symlink(status)) continue;
      if (std::filesystem::is_directory(status)) {
        pending.push_back(path);
        continue;
      }
      if (!std::filesystem::is_regular_file(status) || !is_spec_file_name(name)) continue;
      std::string spec_path = relative_spec_path(dir, path);
      if (!is_valid_spec_path(spec_path)) continue;
      WICK_TRY(visit(std::move(spec_path), path));
    }
    if (ec) return Error(io_error_text(ec));
  }
  return {};
}

Result<SpecFileList> list_spec_files(const std::filesystem::path& dir, const std::set<std::string>& filters) {
  SpecFileList files;
  if (!is_existing_directory(dir)) return files;
  const PathFilter filter(filters);
  const SpecFileVisitor keep = [&](std::string spec_path, const std::filesystem::path& file) -> Status {
    // A filter naming a file also names the directory of that name, and
    // "a.toml/" names only the directory: the filter itself decides.
    if (filter.matches(spec_path)) files.insert_or_assign(std::move(spec_path), file);
    return {};
  };
  bool whole_tree = filters.empty();
  for (const std::string& f : filters) whole_tree = whole_tree || needs_whole_tree(f);
  if (whole_tree) {
    WICK_TRY(walk_spec_files(dir, dir, keep));
    return files;
  }
  for (const std::string& f : filters) WICK_TRY(visit_filter_target(dir, f, keep));
  return files;
}

}  // namespace wick
