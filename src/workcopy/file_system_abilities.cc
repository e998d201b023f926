#include "workcopy/file_system_abilities.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace wick {
namespace {

// Makes an empty file; true when it is there.
bool make_probe_file(FileSystem& fs, const std::filesystem::path& path) {
  int fd = -1;
  if (fs.open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0600, fd) != 0) return false;
  ::close(fd);
  return true;
}

// Whether an unlinked file held open leaves nothing in its directory.
bool removes_open_file(FileSystem& fs, const std::filesystem::path& probe, const std::filesystem::path& file) {
  int fd = -1;
  if (fs.open(file, O_RDONLY | O_NOFOLLOW, 0, fd) != 0) return false;
  std::vector<std::string> before;
  std::vector<std::string> after;
  const bool removed = fs.list_directory(probe, before) == 0 && fs.unlink(file) == 0 &&
                       fs.list_directory(probe, after) == 0 && after.size() + 1 == before.size();
  ::close(fd);
  return removed;
}

}  // namespace

FileSystemAbilities probe_abilities(FileSystem& fs, const std::filesystem::path& dir) {
  FileSystemAbilities can;
  // A name of its own, beside what a killed command's probe may have left.
  std::string made = (dir / "probe-XXXXXX").string();
  if (fs.make_unique_directory(made) != 0) return can;
  const std::filesystem::path probe = made;
  const std::filesystem::path a = probe / "a";
  const std::filesystem::path b = probe / "b";
  const std::filesystem::path c = probe / "c";
  if (!make_probe_file(fs, a) || !make_probe_file(fs, b)) return can;
  // To a free name: the kernel refuses a name that is taken before it asks
  // the file system, which may not know the flag at all.
  can.no_replace = fs.rename(a, c, RenameMode::NotReplacing) == 0;
  if (can.no_replace && fs.rename(c, a, RenameMode::Replacing) != 0) return can;
  can.exchange = fs.rename(a, b, RenameMode::Exchanging) == 0;
  can.link = fs.link(a, c) == 0;
  if (can.link) fs.unlink(c);
  can.remove_open = removes_open_file(fs, probe, a);
  std::vector<std::string> names;
  fs.list_directory(probe, names);
  for (const std::string& name : names) fs.unlink(probe / name);
  // Where an open file left a hidden name that outlives this, the probe
  // goes with the directory it was made in.
  fs.remove_directory(probe);
  return can;
}

int rename_without_replacing(FileSystem& fs, const FileSystemAbilities& can, const std::filesystem::path& from,
                             const std::filesystem::path& to, bool* looked_first) {
  if (can.no_replace) return fs.rename(from, to, RenameMode::NotReplacing);
  if (looked_first) *looked_first = true;
  struct stat st;
  if (fs.lstat(to, st) == 0) return EEXIST;
  return fs.rename(from, to, RenameMode::Replacing);
}

}  // namespace wick
