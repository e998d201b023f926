#include "core/fd_read.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace wick {
namespace {

void note_signal(int) {}

// A pipe whose bytes come in pieces, with a signal between them that
// interrupts the waiting read (no SA_RESTART): every piece is read, up to
// the size asked for, and the end of the file ends it early.
TEST(ReadUpTo, GoesOnAfterPiecesAndInterrupts) {
  struct sigaction action {};
  struct sigaction before {};
  action.sa_handler = note_signal;
  ASSERT_EQ(::sigaction(SIGUSR1, &action, &before), 0);
  struct Row {
    std::string name;
    std::size_t asked;
    std::string want;
  };
  const Row rows[] = {
      {"the size asked for", 6, "abcdef"},
      {"the end of the file first", 64, "abcdefgh"},
  };
  for (const Row& row : rows) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0) << row.name;
    std::atomic<pthread_t> reader_thread{};
    std::atomic<bool> started{false};
    auto reading = std::async(std::launch::async, [&] {
      reader_thread = ::pthread_self();
      started = true;
      std::string buffer(row.asked, '\0');
      Result<std::size_t> got = read_up_to(fds[0], buffer.data(), buffer.size());
      if (!got) return "<" + got.error().to_string() + ">";
      buffer.resize(*got);
      return buffer;
    });
    while (!started) std::this_thread::yield();
    ASSERT_EQ(::write(fds[1], "abc", 3), 3) << row.name;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ::pthread_kill(reader_thread, SIGUSR1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(fds[1], "defgh", 5), 5) << row.name;
    ::close(fds[1]);
    EXPECT_EQ(reading.get(), row.want) << row.name;
    ::close(fds[0]);
  }
  ::sigaction(SIGUSR1, &before, nullptr);
}

}  // namespace
}  // namespace wick
