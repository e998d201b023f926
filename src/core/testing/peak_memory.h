// Measuring how much memory a piece of code takes at its peak, and the
// inputs that would make an unbounded reader take without end: a sparse
// file and a FIFO fed with zeros.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

namespace wick {

struct PeakRun {
  std::string result;  // what `body` returned
  // How far the resident memory rose above where it stood when `body`
  // began.
  std::size_t growth_bytes = 0;
};

// The most a reader bounded at `bound` bytes may take at its peak: the bound
// and 4 MiB for the reader's own buffers, and under AddressSanitizer the
// shadow memory that covers every heap byte with one more in eight and
// 3 MiB of the sanitizer's own.
std::size_t peak_limit(std::size_t bound);

// Whether memory freed is there to be allocated again: AddressSanitizer
// keeps freed blocks out of use for a while, so that what code lets go of
// still counts in its peak.
bool freed_memory_is_reused();

// Runs `body` in a child process (a copy of this one) and measures its
// peak resident memory there. A child that dies gives "child died".
PeakRun run_measuring_peak(const std::function<std::string()>& body);

// A file of `size` bytes that takes no room on disk.
void make_sparse_file(const std::filesystem::path& path, std::size_t size);

// A FIFO at `path` with a writer process that feeds it zeros until the
// object ends.
class ZeroFifo {
 public:
  explicit ZeroFifo(const std::filesystem::path& path);
  ~ZeroFifo();
  ZeroFifo(const ZeroFifo&) = delete;
  ZeroFifo& operator=(const ZeroFifo&) = delete;

 private:
  int keep_ = -1;
  pid_t writer_ = -1;
};

}  // namespace wick
