// Loaded first into a program (LD_PRELOAD), plays a file system that cannot
// exchange two files: every flag of renameat2 is refused with EINVAL, as
// FUSE file systems answer it. With REFUSE_LINK=1 in the environment, link
// is refused too.
#include <stdlib.h>
#include <string.h>

#include "workcopy/testing/refused_calls.h"

namespace {

__attribute__((constructor)) void refuse_at_start() {
  const char* link = ::getenv("REFUSE_LINK");
  const bool also_link = link != nullptr && ::strcmp(link, "1") == 0;
  wick::testing::refuse_from_now_on(also_link ? wick::testing::Refused::ExchangeAndLink
                                              : wick::testing::Refused::Exchange);
}

}  // namespace
