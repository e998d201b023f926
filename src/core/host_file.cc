#include "core/host_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/atomic_file.h"
#include "core/io_error.h"

namespace wick {
namespace {

// The file a path names after its symbolic links; the path itself when it
// is none or dangles (the rename then replaces the link).
std::filesystem::path link_target(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(path, ec)) return path;
  std::filesystem::path target = std::filesystem::canonical(path, ec);
  return ec ? path : target;
}

// Whether `path` is `base` or lies below it; both are canonical.
bool is_within(const std::filesystem::path& path, const std::filesystem::path& base) {
  const std::filesystem::path rest = path.lexically_relative(base);
  return !rest.empty() && *rest.begin() != "..";
}

}  // namespace

Status refuse_links_out_of(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code ec;
  const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
  if (ec) return Error(io_error_text(ec));
  std::filesystem::path at = root;
  for (const auto& name : path.lexically_relative(root)) {
    at /= name;
    struct stat st;
    if (::lstat(at.c_str(), &st) != 0) return {};  // nothing below a missing name
    if (!S_ISLNK(st.st_mode)) continue;
    const std::filesystem::path target = std::filesystem::weakly_canonical(at, ec);
    // A link that cannot be resolved (a loop) leads nowhere: the writer
    // replaces it, as it does a dangling one.
    if (ec) return {};
    if (!is_within(target, base)) return Error(at.string() + " is a symbolic link leading out of " + root.string());
  }
  return {};
}

Status write_host_file(const std::filesystem::path& path, std::string_view bytes, const HostFileRights& rights) {
  const std::filesystem::path target = link_target(path);
  if (target.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return Error(io_error_text(ec));
  }
  mode_t mode = rights.mode;
  std::optional<uid_t> owner;
  std::optional<gid_t> group = rights.group;
  struct stat st;
  if (rights.keep_existing && ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode = st.st_mode & 07777;
    owner = st.st_uid;
    group = st.st_gid;
  }
  WICK_TRY(replace_file_atomically(target, bytes, mode));
  // The new file belongs to the writer; only a change of owner or group
  // needs the right to make it, so an unchanged one is left alone.
  if (::stat(target.c_str(), &st) != 0) return system_error(errno);
  const uid_t new_owner = owner.value_or(st.st_uid);
  const gid_t new_group = group.value_or(st.st_gid);
  if ((new_owner != st.st_uid || new_group != st.st_gid) && ::chown(target.c_str(), new_owner, new_group) != 0) {
    return system_error(errno);
  }
  return {};
}

}  // namespace wick
