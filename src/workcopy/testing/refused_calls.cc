/*
 * Replaces renameat2 and link for the whole process with versions that look at two atomic flags
 * before making the system call themselves. The constructors and refuse_from_now_on set both flags
 * through one helper. The destructor clears both, whoever set them, so with two objects alive the
 * first to end lifts every refusal.
 */
#include "workcopy/testing/refused_calls.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

namespace wick::testing {
namespace {

std::atomic<bool> flags_refused{false};
std::atomic<bool> link_refused{false};

void refuse(Refused what) {
  // Each flag is set unless the other call alone is refused: Exchange gives true and false,
  // ExchangeAndLink true for both.
  flags_refused = what != Refused::Link;
  link_refused = what != Refused::Exchange;
}

}  // namespace

RefusedCalls::RefusedCalls(Refused what) { refuse(what); }

RefusedCalls::RefusedCalls(std::optional<Refused> what) {
  if (what) refuse(*what);
}

RefusedCalls::~RefusedCalls() {
  flags_refused = false;
  link_refused = false;
}

void refuse_from_now_on(Refused what) { refuse(what); }

}  // namespace wick::testing

// Defined here, these take the place of the C library's in every program
// that links this file, or loads it first.
extern "C" int renameat2(int from_dir, const char* from, int to_dir, const char* to, unsigned int flags) noexcept {
  if (flags != 0 && wick::testing::flags_refused) {
    errno = EINVAL;
    return -1;
  }
  // The raw system call, since a call by name would come back here.
  return static_cast<int>(::syscall(SYS_renameat2, from_dir, from, to_dir, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept {
  if (wick::testing::link_refused) {
    errno = EPERM;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}
