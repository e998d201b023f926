// Which process of which boot of this machine a record names, so that a
// lock or a journal a process left can be told from one a process still
// running holds: its id alone is taken again by another process, and
// after a reboot by any.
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

  bool operator==(const ProcessIdentity&) const = default;
};

// This process.
ProcessIdentity this_process();

// The process `pid` of this boot as it runs now; nullopt when none runs
// under that id (a process that ended and waits to be reaped included).
std::optional<ProcessIdentity> running_process(std::int64_t pid);

// True when the process `identity` names still runs: of this boot, with
// its id, started when it did.
bool is_running(const ProcessIdentity& identity);

}  // namespace wick
