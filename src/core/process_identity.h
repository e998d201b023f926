// Which process of which boot of which machine a record names, so that a
// lock or a journal a process left can be told from one a process still
// running holds: its id alone is taken again by another process, and
// after a reboot by any. The id is the one the process's own PID
// namespace gives it; a process of another namespace (a container beside
// the host, or the host beside one) or of another boot (another machine
// sharing the files, or this one before it started again) cannot be looked
// at, and is never taken for gone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wick {

struct ProcessIdentity {
  std::int64_t pid = 0;
  // The kernel's id of the boot the process runs in ("" where the system
  // gives none).
  std::string boot;
  // When it started, in clock ticks after the boot.
  std::uint64_t started = 0;
  // The inode of its PID namespace, in which `pid` numbers it; 0 where the
  // record does not say (records of earlier versions), read as the
  // looker's own.
  std::uint64_t ns = 0;
  // The name of its host, to tell the operator where it runs; "" where
  // unknown. It decides nothing: containers rename their host.
  std::string host;

  bool operator==(const ProcessIdentity&) const = default;
};

// This process.
ProcessIdentity this_process();

// The process `pid` of this boot and of this process's PID namespace as it
// runs now; nullopt when none runs under that id (a process that ended
// and waits to be reaped included), or when this process cannot look at
// the processes of its own namespace (a /proc of another).
std::optional<ProcessIdentity> running_process(std::int64_t pid);

enum class ProcessSeen {
  Running,
  Gone,
  // Of another boot or another PID namespace than the looker's: whether it
  // runs cannot be told from here.
  OutOfSight,
};

// Whether the process `identity` names still runs: of this boot and PID
// namespace, with its id, started when it did.
ProcessSeen look_at_process(const ProcessIdentity& identity);

}  // namespace wick
