// A file system that cannot exchange two files, or link them, or either,
// played on one that can: while a RefusedCalls lives, the process's
// renameat2 refuses every flag with EINVAL, as FUSE file systems answer
// it, and link fails with EPERM, as each is refused. Outside its life both
// pass straight to the kernel.
#pragma once

#include <optional>

namespace wick::testing {

enum class Refused { Exchange, Link, ExchangeAndLink };

class RefusedCalls {
 public:
  explicit RefusedCalls(Refused what);
  // Refuses nothing where `what` is empty: the file system as it is.
  explicit RefusedCalls(std::optional<Refused> what);
  ~RefusedCalls();
  RefusedCalls(const RefusedCalls&) = delete;
  RefusedCalls& operator=(const RefusedCalls&) = delete;
};

// Refuses from now on, for a process that never ends it: the preloaded
// library of the benchmarks.
void refuse_from_now_on(Refused what);

}  // namespace wick::testing
