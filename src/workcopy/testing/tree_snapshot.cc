/*
 * Reads a tree into a flat list of entries and writes that list out again as often as asked. The
 * walk gives a directory before its contents and lay_out keeps that order, so each parent is there
 * when its entries are made. A failed system call in lay_out throws and leaves in place what was
 * already made.
 */
#include "workcopy/testing/tree_snapshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <system_error>

namespace wick::testing {
namespace {

[[noreturn]] void refuse(const std::string& what, const std::filesystem::path& path, int error) {
  throw std::system_error(error, std::generic_category(), what + " " + path.string());
}

}  // namespace

TreeSnapshot::TreeSnapshot(const std::filesystem::path& dir) {
  for (auto it = std::filesystem::recursive_directory_iterator(dir);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::filesystem::path& path = it->path();
    struct stat st;
    // Not stat, so that a link is recorded as itself, even one that leads nowhere.
    if (::lstat(path.c_str(), &st) != 0) refuse("lstat", path, errno);
    // The mask keeps the permission, set-id and sticky bits and drops the file type: 0100644
    // becomes 0644.
    Entry entry{path.lexically_relative(dir).native(), Kind::File, static_cast<mode_t>(st.st_mode & 07777), {}};
    if (S_ISDIR(st.st_mode)) {
      entry.kind = Kind::Directory;
    } else if (S_ISLNK(st.st_mode)) {
      entry.kind = Kind::Symlink;
      entry.bytes = std::filesystem::read_symlink(path).native();
    } else if (S_ISREG(st.st_mode)) {
      std::ifstream in(path, std::ios::binary);
      if (!in) refuse("open", path, EIO);
      entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
      refuse("copy", path, ENOTSUP);
    }
    entries_.push_back(std::move(entry));
  }
}

void TreeSnapshot::lay_out(const std::filesystem::path& dir) const {
  for (const Entry& entry : entries_) {
    const std::filesystem::path path = dir / entry.relative;
    switch (entry.kind) {
      case Kind::Directory:
        // As a copy makes it: the mode asked of mkdir, the umask applied.
        if (::mkdir(path.c_str(), entry.mode) != 0) refuse("mkdir", path, errno);
        break;
      case Kind::Symlink:
        if (::symlink(entry.bytes.c_str(), path.c_str()) != 0) refuse("symlink", path, errno);
        break;
      case Kind::File: {
        // O_EXCL refuses a name already taken. The mode here is not the final one: even a 0444
        // file can be filled through this descriptor, and fchmod sets its mode afterwards.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IWUSR);
        if (fd < 0) refuse("open", path, errno);
        std::size_t written = 0;
        // A write may take fewer bytes than asked, so each turn goes on from `written`. A return
        // of 0 sets no errno and is reported as EIO instead of being tried again.
        while (written < entry.bytes.size()) {
          const ssize_t n = ::write(fd, entry.bytes.data() + written, entry.bytes.size() - written);
          if (n <= 0) {
            const int error = n < 0 ? errno : EIO;
            ::close(fd);
            refuse("write", path, error);
          }
          written += static_cast<std::size_t>(n);
        }
        // As a copy gives it: the file's mode whole, whatever the umask.
        if (::fchmod(fd, entry.mode) != 0) {
          // Kept before close, which may change errno.
          const int error = errno;
          ::close(fd);
          refuse("fchmod", path, error);
        }
        if (::close(fd) != 0) refuse("close", path, errno);
        break;
      }
    }
  }
}

}  // namespace wick::testing
