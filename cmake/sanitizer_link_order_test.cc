// A test program of the sanitizer build links test code compiled without the
// sanitizers beside program code compiled with them. Where both define the
// same template or inline function (the standard containers and algorithms,
// the JSON library), the linker keeps one copy for both, and if it kept the
// test code's, the program code would run unchecked. This program is linked
// as the test programs are (wick_sanitizer_link_order.cmake): its program
// side reads past the end of a vector through std::accumulate, which this
// file instantiates too, and the read must be reported.
#include <cstddef>
#include <cstdio>
#include <numeric>
#include <vector>

int wick_link_order_sum(std::size_t count);

int main() {
  // The same instantiation as the program side's, within bounds.
  std::vector<int> two(2, 1);
  const int own = std::accumulate(two.begin(), two.end(), 0);
  const int past_end = wick_link_order_sum(5);
  std::fprintf(stderr,
               "sanitizer_link_order: a read past the end of a vector went unreported (sums %d and %d): the "
               "program code runs the test code's uninstrumented copy of a template\n",
               own, past_end);
  return 1;
}
