#include "core/testing/peak_memory.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "core/testing/sanitizer_build.h"

namespace wick {

std::size_t peak_limit(std::size_t bound) {
  // The sanitizer's allocator maps some of its own besides, and how much
  // moves from one build of the same code to the next: the same 16 MiB
  // read peaked between 22.8 and 24.5 MB in builds an hour apart.
  const std::size_t shadow = sanitizer_build() ? bound / 8 + (std::size_t{3} << 20) : 0;
  return bound + (std::size_t{4} << 20) + shadow;
}

bool freed_memory_is_reused() { return !sanitizer_build(); }

namespace {

// A field of /proc/self/status in bytes ("VmHWM:   1234 kB").
std::size_t status_bytes(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line)) {
    if (line.compare(0, n, field) == 0) return std::stoull(line.substr(n + 1)) * 1024;
  }
  return 0;
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

PeakRun run_measuring_peak(const std::function<std::string()>& body) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {"pipe failed", 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    // The high-water mark starts again at what the copy holds now.
    {
      std::ofstream reset("/proc/self/clear_refs");
      reset << "5";
    }
    const std::size_t before = status_bytes("VmRSS:");
    const std::string result = body();
    const std::size_t peak = status_bytes("VmHWM:");
    const std::size_t growth = peak > before ? peak - before : 0;
    write_all(pipe_fds[1], std::to_string(growth) + "\n" + result);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(pipe_fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  const auto lf = out.find('\n');
  if (!WIFEXITED(status) || lf == std::string::npos) return {"child died", 0};
  return {out.substr(lf + 1), static_cast<std::size_t>(std::stoull(out.substr(0, lf)))};
}

void make_sparse_file(const std::filesystem::path& path, std::size_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) std::perror("ftruncate");
  ::close(fd);
}

ZeroFifo::ZeroFifo(const std::filesystem::path& path) {
  ::mkfifo(path.c_str(), 0600);
  // A reader of our own, so that the writer is connected before the reader
  // under test comes: a FIFO without a writer reads as empty.
  keep_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  writer_ = ::fork();
  if (writer_ == 0) {
    ::signal(SIGPIPE, SIG_DFL);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    static char zeros[65536];
    // Each reader that comes and goes is followed by the next one.
    for (;;) {
      if (fd < 0) ::_exit(1);
      if (::write(fd, zeros, sizeof zeros) < 0) ::_exit(0);
    }
  }
  // However long the writer takes to start.
  pollfd ready{keep_, POLLIN, 0};
  ::poll(&ready, 1, -1);
}

ZeroFifo::~ZeroFifo() {
  if (writer_ <= 0) return;
  ::kill(writer_, SIGKILL);
  ::waitpid(writer_, nullptr, 0);
  if (keep_ >= 0) ::close(keep_);
}

}  // namespace wick
