// The process's resident memory high-water mark, for the importer benchmarks.
#pragma once

namespace wick {

// ru_maxrss of this process, in MiB.
double peak_rss_mib();

}  // namespace wick
