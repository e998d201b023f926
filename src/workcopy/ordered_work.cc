#include "workcopy/ordered_work.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "workcopy/helper_threads.h"

namespace wick {
namespace {

// Fewer items than this are prepared faster than helpers start.
constexpr std::size_t kMinItemsForHelpers = 8;

class OrderedWork {
 public:
  OrderedWork(std::size_t count, std::size_t window, const std::function<void(std::size_t)>& prepare)
      : count_(count), window_(std::max<std::size_t>(window, 1)), prepare_(prepare), ready_(window_, 0) {}

  // Prepares items until none is left within the window or the work stops.
  void help() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < consumed_ + window_; });
      if (stop_ || next_ >= count_) return;
      prepare_claimed(lock);
    }
  }

  // Waits until item i is prepared, preparing unclaimed items meanwhile.
  void await(std::size_t i) {
    std::unique_lock lock(mutex_);
    while (ready_[i % window_] != i + 1) {
      if (next_ < count_ && next_ < consumed_ + window_) {
        prepare_claimed(lock);
      } else {
        changed_.wait(lock);
      }
    }
  }

  void consumed(std::size_t i) {
    const std::lock_guard lock(mutex_);
    consumed_ = i + 1;
    changed_.notify_all();
  }

  void stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    changed_.notify_all();
  }

 private:
  // Claims the next item and prepares it with the lock released.
  void prepare_claimed(std::unique_lock<std::mutex>& lock) {
    const std::size_t i = next_++;
    lock.unlock();
    prepare_(i);
    lock.lock();
    ready_[i % window_] = i + 1;
    changed_.notify_all();
  }

  const std::size_t count_;
  const std::size_t window_;
  const std::function<void(std::size_t)>& prepare_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Per slot, 1 + the item prepared in it last; 0 for none yet.
  std::vector<std::size_t> ready_;
  std::size_t next_ = 0;
  std::size_t consumed_ = 0;
  bool stop_ = false;
};

}  // namespace

Status prepare_and_consume_in_order(std::size_t count, std::size_t window,
                                    const std::function<void(std::size_t)>& prepare,
                                    const std::function<Status(std::size_t)>& consume) {
  OrderedWork work(count, window, prepare);
  std::vector<std::thread> helpers;
  if (count >= kMinItemsForHelpers) helpers = start_helper_threads([&work] { work.help(); });
  Status status;
  for (std::size_t i = 0; i < count; ++i) {
    work.await(i);
    status = consume(i);
    if (!status) break;
    work.consumed(i);
  }
  work.stop();
  for (std::thread& helper : helpers) helper.join();
  return status;
}

}  // namespace wick
