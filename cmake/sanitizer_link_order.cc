// The program side of sanitizer_link_order_test.cc: program code, compiled
// as the program's libraries are (with the sanitizers in the sanitizer
// build).
#include <cstddef>
#include <numeric>
#include <vector>

// Sums the first `count` elements of a vector of four through
// std::accumulate, which reads them itself.
int wick_link_order_sum(std::size_t count) {
  std::vector<int> four(4, 1);
  return std::accumulate(four.begin(), four.begin() + static_cast<std::ptrdiff_t>(count), 0);
}
