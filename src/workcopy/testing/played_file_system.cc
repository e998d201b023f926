#include "workcopy/testing/played_file_system.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "core/io_error.h"
#include "workcopy/file_system.h"

namespace wick::testing {
namespace {

bool is_view(FileSystemKind kind) {
  return kind == FileSystemKind::FuseView || kind == FileSystemKind::FuseViewOverMount;
}

bool is_fuse(FileSystemKind kind) { return kind == FileSystemKind::Fuse || is_view(kind); }

bool refuses_flags(FileSystemKind kind) {
  return kind == FileSystemKind::NoExchange || kind == FileSystemKind::NoExchangeNoLink || is_fuse(kind);
}

bool is_bind_mount(FileSystemKind kind) {
  return kind == FileSystemKind::BindMountInside || kind == FileSystemKind::BindMountInsideNoMountId;
}

bool tells_no_mount_id(FileSystemKind kind) {
  return kind == FileSystemKind::BindMountInsideNoMountId || kind == FileSystemKind::NestedMountsInsideNoMountId;
}

bool refuses_link(FileSystemKind kind) {
  return kind == FileSystemKind::NoLink || kind == FileSystemKind::NoExchangeNoLink;
}

std::filesystem::path canonical_or_as_is(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : canonical;
}

// The names of the files open in this process, where every program of a
// test runs, as the kernel gives them: whole, with no link on the way,
// renames followed. Each is read through the directory's own descriptor,
// which spares the kernel a walk through /proc for every descriptor.
std::vector<std::string> open_file_names() {
  std::vector<std::string> names;
  DIR* const fds = ::opendir("/proc/self/fd");
  if (fds == nullptr) return names;
  while (const dirent* entry = ::readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    char target[4096];
    const ssize_t n = ::readlinkat(::dirfd(fds), entry->d_name, target, sizeof target - 1);
    if (n > 0) names.emplace_back(target, static_cast<std::size_t>(n));
  }
  ::closedir(fds);
  return names;
}

// True when one of `open`, the files open in this process, is the file
// `path` names (by that name, as FUSE tracks open files by the name they
// were opened through). Only a name that ends as `path` does is compared
// whole: most files asked about are held by no one, and resolving a path
// costs a look at each directory on the way. A name the kernel gives is
// resolved already, no link on its way: `path` that is that name as it
// stands resolves to it, and needs no resolving.
bool held_open(const std::filesystem::path& path, const std::vector<std::string>& open) {
  const std::string last = "/" + path.filename().string();
  if (std::none_of(open.begin(), open.end(), [&](const std::string& name) { return name.ends_with(last); })) {
    return false;
  }
  if (std::find(open.begin(), open.end(), path.native()) != open.end()) return true;
  const std::string named = canonical_or_as_is(path).string();
  return std::find(open.begin(), open.end(), named) != open.end();
}

// The names open now, read if they have not been for this call.
const std::vector<std::string>& names_in(std::optional<std::vector<std::string>>& open) {
  if (!open) open = open_file_names();
  return *open;
}

// Whether `path` is as lexically_normal would give it back, told by a look
// at its characters: absolute, with no empty, "." or ".." name, and no
// separator at its end. Most paths the working copy asks about are.
bool plainly_normal(const std::string& path) {
  const char* const text = path.data();
  const std::size_t size = path.size();
  if (size < 2 || text[0] != '/' || text[size - 1] == '/') return false;
  // Each name starts after a separator, and the last ends before the end.
  for (std::size_t at = 0; at < size; ++at) {
    if (text[at] != '/') continue;
    const char first = text[at + 1];
    if (first == '/') return false;
    if (first != '.') continue;
    const char second = at + 2 < size ? text[at + 2] : '/';
    if (second == '/') return false;
    if (second == '.' && (at + 3 == size || text[at + 3] == '/')) return false;
  }
  return true;
}

// `path` made lexically normal, in `scratch` where it is not so already.
const std::string& normal_form(const std::filesystem::path& path, std::string& scratch) {
  if (plainly_normal(path.native())) return path.native();
  scratch = path.lexically_normal().native();
  return scratch;
}

// Whether the lexically normal `path` is `dir` or lies below it, `dir`
// absolute and lexically normal.
bool is_at_or_below(const std::string& path, const std::string& dir) {
  if (!path.starts_with(dir)) return false;
  return path.size() == dir.size() || dir.back() == '/' || path[dir.size()] == '/';
}

bool is_below(const std::filesystem::path& path, const std::filesystem::path& dir) {
  const std::filesystem::path relative = path.lexically_normal().lexically_relative(dir.lexically_normal());
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::vector<std::string> played_mount_points(FileSystemKind kind) {
  switch (kind) {
    case FileSystemKind::MountInside:
    case FileSystemKind::FuseMountedInside:
    case FileSystemKind::BindMountInside:
    case FileSystemKind::BindMountInsideNoMountId:
    case FileSystemKind::MarkerMountedApart:
    case FileSystemKind::FuseViewOverMount:
      return {""};
    case FileSystemKind::NestedMountsInside:
    case FileSystemKind::NestedMountsInsideNoMountId:
      return {"", "old"};
    default:
      return {};
  }
}

PlayedFileSystem::PlayedFileSystem(FileSystemKind kind, std::filesystem::path mounted)
    : kind_(kind), mounted_(std::move(mounted)), real_(real_file_system()) {
  if (kind_ == FileSystemKind::MarkerMountedApart) mounted_ = mounted_.parent_path() / ".glimmerwick";
  for (const std::string& below : played_mount_points(kind)) {
    mounts_.push_back((below.empty() ? mounted_ : mounted_ / below).lexically_normal());
  }
  kind_mounts_ = mounts_.size();
  if (!is_view(kind_)) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "wick-view-locks-XXXXXX").string();
  if (real_.make_unique_directory(pattern) == 0) view_locks_ = pattern;
}

PlayedFileSystem::~PlayedFileSystem() {
  std::error_code ec;
  if (!view_locks_.empty()) std::filesystem::remove_all(view_locks_, ec);
}

bool PlayedFileSystem::has_mount() const { return mounted_now_ && !mounts_.empty(); }

std::size_t PlayedFileSystem::mount_at(const std::filesystem::path& path) const {
  if (!has_mount()) return 0;
  std::string scratch;
  const std::string& normal = normal_form(path, scratch);
  std::size_t at = 0;
  for (std::size_t i = 0; i < mounts_.size(); ++i) {
    const std::string& mount = mounts_[i].native();
    const bool in = normal.starts_with('/') && mount.starts_with('/')
                        ? is_at_or_below(normal, mount)
                        : normal == mount || is_below(std::filesystem::path(normal), mounts_[i]);
    if (in) at = i + 1;
  }
  return at;
}

bool PlayedFileSystem::is_mount_point(const std::filesystem::path& path) const {
  const std::size_t at = mount_at(path);
  std::string scratch;
  return at > 0 && normal_form(path, scratch) == mounts_[at - 1].native();
}

bool PlayedFileSystem::inside_mount(const std::filesystem::path& path) const { return mount_at(path) > 0; }

bool PlayedFileSystem::crosses_mount(const std::filesystem::path& from, const std::filesystem::path& to) const {
  return mount_at(from) != mount_at(to);
}

bool PlayedFileSystem::fuse_at(const std::filesystem::path& path) const {
  return is_fuse(kind_) || (kind_ == FileSystemKind::FuseMountedInside && inside_mount(path));
}

bool PlayedFileSystem::refuses_flags_at(const std::filesystem::path& path) const {
  return refuses_flags(kind_) || fuse_at(path);
}

void PlayedFileSystem::remove_closed_hidden(OpenNames& open) {
  if (hidden_.empty()) return;
  std::erase_if(hidden_, [&](const std::filesystem::path& hidden) {
    if (held_open(hidden, names_in(open))) return false;
    real_.unlink(hidden);
    return true;
  });
}

bool PlayedFileSystem::hide_if_open(const std::filesystem::path& path, OpenNames& open) {
  if (!fuse_at(path) || !held_open(path, names_in(open))) return false;
  char name[40];
  std::snprintf(name, sizeof name, ".fuse_hidden%016llx", static_cast<unsigned long long>(next_hidden_++));
  const std::filesystem::path hidden = path.parent_path() / name;
  if (real_.rename(path, hidden, RenameMode::Replacing) != 0) return false;
  std::replace(hidden_.begin(), hidden_.end(), path, hidden);
  if (std::find(hidden_.begin(), hidden_.end(), hidden) == hidden_.end()) hidden_.push_back(hidden);
  return true;
}

std::vector<std::filesystem::path> PlayedFileSystem::hidden_files() {
  remove_closed_hidden();
  return hidden_;
}

void PlayedFileSystem::play_device(const std::filesystem::path& path, struct stat& st) const {
  // Its files keep the device they have: a file of this machine's file
  // system given a name on either side, by a command that ran where no
  // mount was seen, is still one file, as same-file checks must find.
  // A bind mount is of the device it was made from; through a FUSE view,
  // everything is of the view's device. Where the kernel tells no mount id,
  // the device is all that tells a file of a mount from its directory, as
  // on the machine: there a file takes its mount's device too.
  if (is_bind_mount(kind_) || is_view(kind_)) return;
  if (!S_ISDIR(st.st_mode) && !tells_no_mount_id(kind_)) return;
  const std::size_t at = mount_at(path);
  if (at > 0 && at <= kind_mounts_) st.st_dev = ~st.st_dev;
}

int PlayedFileSystem::mount_id(const std::filesystem::path& path, std::uint64_t& id) {
  if (const int answer = real_.mount_id(path, id); answer != 0) return answer;
  // What lies there is looked at first, as statx does.
  if (tells_no_mount_id(kind_)) return ENOTSUP;
  // Through a FUSE view, everything lies on the view's mount.
  if (is_view(kind_)) return 0;
  // Numbers no mount of this machine has.
  if (const std::size_t at = mount_at(path); at > 0) id = (std::uint64_t{1} << 62) + at;
  return 0;
}

int PlayedFileSystem::lstat(const std::filesystem::path& path, struct stat& st) {
  remove_closed_hidden();
  const int answer = real_.lstat(path, st);
  if (answer == 0) play_device(path, st);
  return answer;
}

int PlayedFileSystem::stat(const std::filesystem::path& path, struct stat& st) {
  remove_closed_hidden();
  const int answer = real_.stat(path, st);
  if (answer == 0) play_device(path, st);
  return answer;
}

int PlayedFileSystem::open(const std::filesystem::path& path, int flags, mode_t mode, int& fd) {
  remove_closed_hidden();
  return real_.open(path, flags, mode, fd);
}

int PlayedFileSystem::open_at(int dir_fd, const std::string& relative, int flags, int& fd) {
  return real_.open_at(dir_fd, relative, flags, fd);
}

int PlayedFileSystem::read_directory(int dir_fd, std::vector<DirectoryEntry>& entries) {
  return real_.read_directory(dir_fd, entries);
}

int PlayedFileSystem::stat_at(int dir_fd, const std::string& name, struct stat& st) {
  return real_.stat_at(dir_fd, name, st);
}

int PlayedFileSystem::resolve(const std::filesystem::path& path, std::filesystem::path& resolved) {
  remove_closed_hidden();
  return real_.resolve(path, resolved);
}

int PlayedFileSystem::make_directory(const std::filesystem::path& dir) {
  remove_closed_hidden();
  return real_.make_directory(dir);
}

int PlayedFileSystem::make_unique_directory(std::string& pattern) {
  remove_closed_hidden();
  return real_.make_unique_directory(pattern);
}

int PlayedFileSystem::remove_directory(const std::filesystem::path& dir) {
  remove_closed_hidden();
  if (is_mount_point(dir)) return EBUSY;
  return real_.remove_directory(dir);
}

int PlayedFileSystem::unlink(const std::filesystem::path& path) {
  OpenNames open;
  remove_closed_hidden(open);
  // A directory is refused as one first.
  struct stat st;
  if (is_mount_point(path) && real_.lstat(path, st) == 0 && !S_ISDIR(st.st_mode)) return EBUSY;
  if (hide_if_open(path, open)) return 0;
  return real_.unlink(path);
}

int PlayedFileSystem::rename(const std::filesystem::path& from, const std::filesystem::path& to, RenameMode mode) {
  OpenNames open;
  remove_closed_hidden(open);
  // The kernel refuses a name that is taken before it asks whether a
  // mount lies there.
  if (mode == RenameMode::NotReplacing && is_mount_point(to)) return EEXIST;
  if (is_mount_point(from) || is_mount_point(to)) return EBUSY;
  if (crosses_mount(from, to)) return EXDEV;
  // The kernel answers these before it asks the file system.
  struct stat st;
  const bool taken = real_.lstat(to, st) == 0;
  if (mode == RenameMode::NotReplacing && taken) return EEXIST;
  if (mode == RenameMode::Exchanging && !taken) return ENOENT;
  if (mode != RenameMode::Replacing && refuses_flags_at(to)) return EINVAL;
  if (mode == RenameMode::Replacing) hide_if_open(to, open);
  return real_.rename(from, to, mode);
}

int PlayedFileSystem::link(const std::filesystem::path& from, const std::filesystem::path& to) {
  remove_closed_hidden();
  // The kernel refuses a directory's link on the view itself, before the
  // view asks anything of the directory beneath.
  struct stat st;
  if (kind_ == FileSystemKind::FuseViewOverMount && real_.lstat(from, st) == 0 && S_ISDIR(st.st_mode)) return EPERM;
  if (crosses_mount(from, to)) return EXDEV;
  if (refuses_link(kind_)) return EPERM;
  return real_.link(from, to);
}

int PlayedFileSystem::list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) {
  remove_closed_hidden();
  return real_.list_directory(dir, names);
}

int PlayedFileSystem::check_writable(const std::filesystem::path& dir) {
  remove_closed_hidden();
  return real_.check_writable(dir);
}

void PlayedFileSystem::sync_directory(const std::filesystem::path& dir) {
  remove_closed_hidden();
  real_.sync_directory(dir);
}

Status PlayedFileSystem::replace_file(const std::filesystem::path& path, std::string_view bytes,
                                      std::optional<mode_t> mode) {
  OpenNames open;
  remove_closed_hidden(open);
  // The temporary file lies beside the file it replaces, on its file
  // system; a program holding the old file open keeps it hidden.
  hide_if_open(path, open);
  return real_.replace_file(path, bytes, mode);
}

Result<std::optional<FileLock>> PlayedFileSystem::lock(const std::filesystem::path& path, LockKind kind,
                                                       std::chrono::milliseconds wait, bool read_only_ok) {
  remove_closed_hidden();
  if (!is_view(kind_)) return real_.lock(path, kind, wait, read_only_ok);
  // The kernel locks the view's file, which only commands through the view
  // see; the file beneath is made as a lock file is.
  int fd = -1;
  if (const int error = real_.open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0644, fd); error != 0) {
    return system_error(error);
  }
  ::close(fd);
  std::string name = path.lexically_normal().string();
  std::replace(name.begin(), name.end(), '/', '%');
  return real_.lock(view_locks_ / name, kind, wait, read_only_ok);
}

const std::vector<PlayedKind>& file_system_kinds() {
  static const std::vector<PlayedKind> all = {
      {"", FileSystemKind::Local},
      {" without the exchange", FileSystemKind::NoExchange},
      {" without link", FileSystemKind::NoLink},
      {" without exchange or link", FileSystemKind::NoExchangeNoLink},
      {" on FUSE", FileSystemKind::Fuse},
      {" through a FUSE view", FileSystemKind::FuseView},
      {" with layers mounted inside", FileSystemKind::MountInside},
      {" with layers a FUSE mount inside", FileSystemKind::FuseMountedInside},
      {" with .glimmerwick a mount of its own", FileSystemKind::MarkerMountedApart},
      {" with layers a bind mount inside", FileSystemKind::BindMountInside},
      {" with layers a bind mount inside, on a kernel that tells no mount id",
       FileSystemKind::BindMountInsideNoMountId},
      {" with layers mounted inside and layers/old a bind mount in it", FileSystemKind::NestedMountsInside},
      {" with layers mounted inside and layers/old a bind mount in it, on a kernel that tells no mount id",
       FileSystemKind::NestedMountsInsideNoMountId},
      {" through a FUSE view, with layers mounted beneath", FileSystemKind::FuseViewOverMount},
  };
  return all;
}

}  // namespace wick::testing
