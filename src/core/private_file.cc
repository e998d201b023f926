#include "core/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/atomic_file.h"
#include "core/io_error.h"

namespace wick {
namespace {

// Makes the directory and its missing ancestors, each new one 0700.
Status make_private_dirs(const std::filesystem::path& dir) {
  if (dir.empty()) return {};
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return system_error(ENOTDIR);
  }
  if (dir.has_parent_path() && dir.parent_path() != dir) WICK_TRY(make_private_dirs(dir.parent_path()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return system_error(errno);
  return {};
}

}  // namespace

Status write_private_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode) {
  WICK_TRY(make_private_dirs(path.parent_path()));
  // Earlier versions wrote through "<path>.tmp"; a leftover of an
  // interrupted write may hold a secret, so it goes.
  std::filesystem::path leftover = path;
  leftover += ".tmp";
  ::unlink(leftover.c_str());
  return replace_file_atomically(path, bytes, mode);
}

}  // namespace wick
