/*
 * Turns getrusage's peak resident size, which Linux counts in KiB, into MiB.
 */
#include "importers/testing/peak_memory.h"

#include <sys/resource.h>

namespace wick {

double peak_rss_mib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace wick
