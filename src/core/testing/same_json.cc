/*
 * Walks both values together by recursion: the types must match at each level before any content
 * is compared, and the first difference ends the walk.
 */
#include "core/testing/same_json.h"

#include <cmath>

#include "core/json.h"

namespace wick {

bool same_json(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::number_float: {
      const double x = a.get<double>();
      const double y = b.get<double>();
      // A NaN equals nothing, itself included, so two values holding one differ.
      return x == y && std::signbit(x) == std::signbit(y);
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!same_json(a[i], b[i])) return false;
      }
      return true;
    case Json::value_t::object:
      if (a.size() != b.size()) return false;
      // The sizes matched above, so one end check serves both iterators.
      for (auto ia = a.begin(), ib = b.begin(); ia != a.end(); ++ia, ++ib) {
        if (ia.key() != ib.key() || !same_json(ia.value(), ib.value())) return false;
      }
      return true;
    default:
      return a == b;
  }
}

}  // namespace wick
