#include "workcopy/helper_threads.h"

#include <algorithm>
#include <system_error>

namespace wick {
namespace {

constexpr unsigned kMaxHelpers = 3;

}  // namespace

std::vector<std::thread> start_helper_threads(const std::function<void()>& job) {
  const unsigned cores = std::thread::hardware_concurrency();
  const unsigned wanted = std::min(kMaxHelpers, cores > 1 ? cores - 1 : 0u);
  std::vector<std::thread> helpers;
  for (unsigned i = 0; i < wanted; ++i) {
    try {
      helpers.emplace_back(job);
    } catch (const std::system_error&) {
      break;
    }
  }
  return helpers;
}

std::thread start_thread_or_run(const std::function<void()>& job) {
  try {
    return std::thread(job);
  } catch (const std::system_error&) {
    job();
    return std::thread();
  }
}

}  // namespace wick
