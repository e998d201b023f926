#include "workcopy/testing/refused_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace wick::testing {
namespace {

// 0: nothing refused; 1: flags of renameat2; 2: those and link.
std::atomic<int> refused_level{0};

int level_of(Refused what) { return what == Refused::Exchange ? 1 : 2; }

}  // namespace

RefusedCalls::RefusedCalls(Refused what) { refused_level = level_of(what); }

RefusedCalls::~RefusedCalls() { refused_level = 0; }

void refuse_from_now_on(Refused what) { refused_level = level_of(what); }

}  // namespace wick::testing

// Defined here, these take the place of the C library's in every program
// that links this file, or loads it first.
extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) noexcept {
  if (flags != 0 && wick::testing::refused_level > 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept {
  if (wick::testing::refused_level > 1) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
