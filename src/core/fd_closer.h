// Closes a file descriptor as its scope ends, on every way out of it.
#pragma once

#include <unistd.h>

namespace wick {

struct FdCloser {
  int fd;
  ~FdCloser() { ::close(fd); }
};

}  // namespace wick
