// Loaded first into a program (LD_PRELOAD), plays a file system that cannot
// exchange two files: every flag of renameat2 is refused with EINVAL, as
// FUSE file systems answer it. With REFUSE_LINK=1 in the environment, link
// is refused too (EPERM); with REFUSE_FLAGS=0, renameat2's flags pass, for
// a file system that only cannot link. Only the benchmark loads it: the tests run the
// working copy's updates over played file systems in process
// (src/workcopy/testing/played_file_system.h).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool is_set(const char* name, bool otherwise) {
  const char* value = ::getenv(name);
  return value == nullptr ? otherwise : ::strcmp(value, "1") == 0;
}

bool refuse_flags() {
  static const bool refused = is_set("REFUSE_FLAGS", true);
  return refused;
}

bool refuse_link() {
  static const bool refused = is_set("REFUSE_LINK", false);
  return refused;
}

}  // namespace

extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) noexcept {
  if (flags != 0 && refuse_flags()) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept {
  if (refuse_link()) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
