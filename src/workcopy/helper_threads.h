// A few threads beside the calling one, for a walk's work that mostly waits
// on the kernel: as many as a small machine's cores allow.
#pragma once

#include <functional>
#include <thread>
#include <vector>

namespace wick {

// Up to `job` run on each of a few new threads (three at most, one fewer
// than the cores). Threads that cannot start are left out: the caller, which
// shares the same work, does their part.
std::vector<std::thread> start_helper_threads(const std::function<void()>& job);

// `job` on a thread of its own, or done on the calling thread before this
// returns when no thread can start (the thread returned is then not
// joinable).
std::thread start_thread_or_run(const std::function<void()>& job);

}  // namespace wick
