// File systems of other kinds, played on this machine's for the tests of
// the working copy's updates: each answers the calls of FileSystem as that
// kind does, on the real files below a test's directory, so that the same
// update runs over each kind and a rule is held over all of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "workcopy/file_system.h"

namespace wick::testing {

enum class FileSystemKind {
  // This machine's, as it is.
  Local,
  // renameat2's flags refused with EINVAL, as FUSE file systems answer.
  NoExchange,
  // link refused with EPERM.
  NoLink,
  NoExchangeNoLink,
  // As libfuse's high-level file systems (sshfs, bindfs ...): renameat2's
  // flags refused; a file a program holds open is renamed, where an unlink
  // or a rename over it would remove it, to ".fuse_hiddenNNNNNNNNNNNNNNNN"
  // in its directory, and removed only once it is closed; an unlink of that
  // name makes another.
  Fuse,
  // A FUSE view of the working copy's directory (bindfs, which passes no
  // lock on), through which one command reaches it while another reaches
  // the directory itself: answered as Fuse, and its locks are its own, on
  // files of the view's that no other way of reaching the directory sees.
  FuseView,
  // Another file system mounted at `mounted` inside the working copy: its
  // directories are of a device of their own, renames and links into or
  // out of it answer EXDEV, and the mount point itself cannot be removed
  // or renamed (EBUSY).
  MountInside,
  // The same mount, of a FUSE file system, on this machine's: below
  // `mounted` the calls are answered as Fuse answers them.
  FuseMountedInside,
  // `.glimmerwick` on a file system of its own, mounted there beside the
  // working copy's files (`mounted`'s sibling): renames and links between
  // it and every file of the working copy answer EXDEV.
  MarkerMountedApart,
  // A bind mount at `mounted` of a directory of the working copy's own file
  // system, as container volumes and systemd's BindPaths= make: its
  // directories are of the same device, but it is a mount of its own, and
  // renames and links into or out of it answer EXDEV all the same.
  BindMountInside,
  // The same bind mount on a kernel that tells no mount's number (neither
  // statx nor a mount table: mount_id answers ENOTSUP): nothing but the
  // EXDEV of a rename or link across it tells it.
  BindMountInsideNoMountId,
  // Another file system mounted at `mounted`, and a bind mount of it at
  // `mounted`/old: three mounts, each crossed as a mount is.
  NestedMountsInside,
  // The same mounts on a kernel that tells no mount's number: the bind
  // mount at `mounted`/old is of the device of the mount it lies in, not of
  // `.glimmerwick`'s, and nothing but the EXDEV of a rename or link across
  // it tells it.
  NestedMountsInsideNoMountId,
  // A FUSE view of the working copy's directory (bindfs), answered as
  // FuseView, over a directory beneath with another file system mounted
  // at `mounted`: through the view every directory is of the view's one
  // device and mount, but the view passes each rename and link to the
  // directory beneath, where one across that mount answers EXDEV. A
  // directory is never linked: the kernel refuses it on the view (EPERM)
  // before anything beneath is asked.
  FuseViewOverMount,
};

// The directories where `kind` plays a mount, relative to `mounted` ("" for
// `mounted` itself), outermost first; empty for a kind that plays none.
std::vector<std::string> played_mount_points(FileSystemKind kind);

class PlayedFileSystem final : public FileSystem {
 public:
  // `mounted` is the mount point of the kinds that play one; for
  // MarkerMountedApart, a directory of the working copy, beside
  // `.glimmerwick`.
  explicit PlayedFileSystem(FileSystemKind kind, std::filesystem::path mounted = {});
  PlayedFileSystem(const PlayedFileSystem&) = delete;
  PlayedFileSystem& operator=(const PlayedFileSystem&) = delete;
  ~PlayedFileSystem() override;

  int lstat(const std::filesystem::path& path, struct stat& st) override;
  int stat(const std::filesystem::path& path, struct stat& st) override;
  int mount_id(const std::filesystem::path& path, std::uint64_t& id) override;
  int open(const std::filesystem::path& path, int flags, mode_t mode, int& fd) override;
  // The reads of a walk through a tree, which may run on several threads:
  // answered as this machine's file system answers them, every kind alike.
  int open_at(int dir_fd, const std::string& relative, int flags, int& fd) override;
  int read_directory(int dir_fd, std::vector<DirectoryEntry>& entries) override;
  int stat_at(int dir_fd, const std::string& name, struct stat& st) override;
  int resolve(const std::filesystem::path& path, std::filesystem::path& resolved) override;
  int make_directory(const std::filesystem::path& dir) override;
  int make_unique_directory(std::string& pattern) override;
  int remove_directory(const std::filesystem::path& dir) override;
  int unlink(const std::filesystem::path& path) override;
  int rename(const std::filesystem::path& from, const std::filesystem::path& to, RenameMode mode) override;
  int link(const std::filesystem::path& from, const std::filesystem::path& to) override;
  int list_directory(const std::filesystem::path& dir, std::vector<std::string>& names) override;
  int check_writable(const std::filesystem::path& dir) override;
  void sync_directory(const std::filesystem::path& dir) override;
  Status replace_file(const std::filesystem::path& path, std::string_view bytes,
                      std::optional<mode_t> mode = std::nullopt) override;
  Result<std::optional<FileLock>> lock(const std::filesystem::path& path, LockKind kind, std::chrono::milliseconds wait,
                                       bool read_only_ok) override;

  // The hidden names a FUSE file system has made for files still open.
  std::vector<std::filesystem::path> hidden_files();

  // Plays a bind mount of a file or directory of this machine's file
  // system at `path`, besides the kind's mounts, as a one-file volume or a
  // Kubernetes `subPath` mounts a file onto another: of the device of
  // what it shows, but a mount of its own number, which no rename or
  // removal replaces (EBUSY), across which renames and links answer EXDEV.
  void bind_mount_at(const std::filesystem::path& path) { mounts_.push_back(path.lexically_normal()); }

  // The played mounts taken away, as by umount, or put back: without
  // them the file system answers as this machine's. What lies in their
  // directories is the test's to move aside and back, as a mount shows
  // the files beneath it while it is gone.
  void set_mounted(bool mounted) { mounted_now_ = mounted; }

 private:
  // The names of the files open in this process (open_file_names), read
  // at most once for one call of the file system, when first needed: what
  // the call does before it asks again (removing hidden files no program
  // holds) changes none of them.
  using OpenNames = std::optional<std::vector<std::string>>;
  // FUSE: renames the open file at `path` to a hidden name; false when
  // no program holds it open.
  bool hide_if_open(const std::filesystem::path& path, OpenNames& open);
  // Whether `path` lies where FUSE answers, and where renameat2's flags are
  // refused.
  bool fuse_at(const std::filesystem::path& path) const;
  bool refuses_flags_at(const std::filesystem::path& path) const;
  bool has_mount() const;
  bool inside_mount(const std::filesystem::path& path) const;
  // The played mount `path` lies on, 0 for none, else its place in
  // `mounts_` plus one: the deepest whose directory holds it.
  std::size_t mount_at(const std::filesystem::path& path) const;
  // FUSE: removes the hidden files whose programs have closed them, as
  // FUSE does at their last close.
  void remove_closed_hidden(OpenNames& open);
  void remove_closed_hidden() {
    OpenNames open;
    remove_closed_hidden(open);
  }
  // A mount is a device of its own, as its directories tell.
  void play_device(const std::filesystem::path& path, struct stat& st) const;
  bool crosses_mount(const std::filesystem::path& from, const std::filesystem::path& to) const;
  bool is_mount_point(const std::filesystem::path& path) const;

  FileSystemKind kind_;
  std::filesystem::path mounted_;
  // The mount points played, outermost first, then those bind_mount_at
  // adds (the first `kind_mounts_` are the kind's own).
  std::vector<std::filesystem::path> mounts_;
  std::size_t kind_mounts_ = 0;
  bool mounted_now_ = true;
  FileSystem& real_;
  std::uint64_t next_hidden_ = 1;
  std::vector<std::filesystem::path> hidden_;
  // FuseView: the directory of the files its locks are taken on.
  std::filesystem::path view_locks_;
};

struct PlayedKind {
  // For a test's trace: "" for the local one, else " on ..." .
  std::string name;
  FileSystemKind kind;
};

// Every kind, the local one first.
const std::vector<PlayedKind>& file_system_kinds();

}  // namespace wick::testing
