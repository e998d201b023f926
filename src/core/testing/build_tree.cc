#include "core/testing/build_tree.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace wick {

namespace fs = std::filesystem;

namespace {

fs::path find_build_tree() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path dir = self.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (fs::exists(dir / "CMakeCache.txt", ec)) return dir;
      if (dir == dir.root_path()) break;
    }
  }
  // Nothing can run without it: stop here rather than fail every test later
  // with a confusing missing file.
  std::fprintf(stderr, "no build directory (with CMakeCache.txt) above %s\n", self.c_str());
  std::abort();
}

}  // namespace

const fs::path& test_build_tree() {
  static const fs::path tree = find_build_tree();
  return tree;
}

const fs::path& wickctl_program() {
  static const fs::path program = test_build_tree() / "wickctl";
  return program;
}

}  // namespace wick
