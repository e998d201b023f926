// A process of the test's own standing for another command's: running
// until the test ends it, then gone, so that what a record of a process
// means is tested on real processes.
#pragma once

#include <sys/types.h>

#include "core/process_identity.h"

namespace wick::testing {

class OtherProcess {
 public:
  // Starts it: a child that does nothing until it is ended.
  OtherProcess();
  ~OtherProcess();
  OtherProcess(const OtherProcess&) = delete;
  OtherProcess& operator=(const OtherProcess&) = delete;

  // As it runs.
  const ProcessIdentity& identity() const { return identity_; }

  // Kills it and collects its end: from then on it is gone.
  void end();

  // Kills it and waits until it has ended, its end left to collect: a
  // zombie until end(), its id taken by no other process meanwhile.
  void kill_unreaped();

 private:
  pid_t pid_ = -1;
  ProcessIdentity identity_;
};

}  // namespace wick::testing
