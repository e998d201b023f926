// What the benchmark servers share: they print where they serve, then serve
// until the script closes their standard input or a stop signal arrives, so
// that the server stops and the temporary CA goes on a kill too.
#pragma once

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <thread>

// The stop signals, blocked in this thread and so in every thread started
// after it, the server's included: they are left to serve_until_stopped.
inline sigset_t block_stop_signals() {
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  for (int s : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&stop_signals, s);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  return stop_signals;
}

// Prints `lines`, then waits for the end of standard input or a stop signal.
// With `answer`, each line read from standard input is answered with a line
// of what it gives.
inline int serve_until_stopped(const sigset_t& stop_signals, const std::string& lines,
                               std::function<std::string()> answer = nullptr) {
  std::fputs(lines.c_str(), stdout);
  std::fflush(stdout);
  std::thread([answer] {
    if (answer) {
      for (std::string line; std::getline(std::cin, line);) {
        std::fputs((answer() + "\n").c_str(), stdout);
        std::fflush(stdout);
      }
    } else {
      char buffer[4096];
      while (read(0, buffer, sizeof buffer) > 0) {
      }
    }
    kill(getpid(), SIGTERM);
  }).detach();
  int received = 0;
  sigwait(&stop_signals, &received);
  return 0;
}
