/*
 * Holds a constant table of signatures and searches it by name. An entry's argument types are a
 * view over one of the small arrays declared first, so many functions share one list. The binary
 * search relies on the table's byte order, which a new entry must keep: the underscore sorts
 * before lower-case letters, so day_of_year comes ahead of days_in_month.
 */
#include "promql/functions.h"

#include <array>

namespace wick::promql {
namespace {

using V = ValueType;
// C++ has no zero-length arrays, so this holds one element that no signature counts: none() views
// it with length 0.
constexpr V kNone[] = {V::InstantVector};  // sentinel storage for empty lists
constexpr V kVector[] = {V::InstantVector};
constexpr V kMatrix[] = {V::RangeVector};
constexpr V kScalar[] = {V::Scalar};
constexpr V kVectorScalar[] = {V::InstantVector, V::Scalar};
constexpr V kVectorScalarScalar[] = {V::InstantVector, V::Scalar, V::Scalar};
constexpr V kMatrixScalar[] = {V::RangeVector, V::Scalar};
constexpr V kMatrixScalarScalar[] = {V::RangeVector, V::Scalar, V::Scalar};
// Order matters in these lists: quantile_over_time takes its scalar before the range vector, while
// predict_linear, using kMatrixScalar, takes it after.
constexpr V kScalarMatrix[] = {V::Scalar, V::RangeVector};
constexpr V kScalarVector[] = {V::Scalar, V::InstantVector};
constexpr V kScalarScalarVector[] = {V::Scalar, V::Scalar, V::InstantVector};
// label_join is marked variadic -1, so the last String here also types any arguments beyond these
// four.
constexpr V kLabelJoin[] = {V::InstantVector, V::String, V::String, V::String};
constexpr V kLabelReplace[] = {V::InstantVector, V::String, V::String, V::String, V::String};

constexpr std::span<const V> none() { return std::span<const V>(kNone, 0); }

// The functions of the language, sorted by name.
constexpr std::array kFunctions{
    Function{"abs", kVector},
    Function{"absent", kVector},
    Function{"absent_over_time", kMatrix},
    Function{"acos", kVector},
    Function{"acosh", kVector},
    Function{"asin", kVector},
    Function{"asinh", kVector},
    Function{"atan", kVector},
    Function{"atanh", kVector},
    Function{"avg_over_time", kMatrix},
    Function{"ceil", kVector},
    Function{"changes", kMatrix},
    Function{"clamp", kVectorScalarScalar},
    Function{"clamp_max", kVectorScalar},
    Function{"clamp_min", kVectorScalar},
    Function{"cos", kVector},
    Function{"cosh", kVector},
    Function{"count_over_time", kMatrix},
    Function{"day_of_month", kVector, 1},
    Function{"day_of_week", kVector, 1},
    Function{"day_of_year", kVector, 1},
    Function{"days_in_month", kVector, 1},
    Function{"deg", kVector},
    Function{"delta", kMatrix},
    Function{"deriv", kMatrix},
    Function{"exp", kVector},
    Function{"floor", kVector},
    Function{"histogram_count", kVector},
    Function{"histogram_fraction", kScalarScalarVector},
    Function{"histogram_quantile", kScalarVector},
    Function{"histogram_sum", kVector},
    Function{"holt_winters", kMatrixScalarScalar},
    Function{"hour", kVector, 1},
    Function{"idelta", kMatrix},
    Function{"increase", kMatrix},
    Function{"irate", kMatrix},
    Function{"label_join", kLabelJoin, -1},
    Function{"label_replace", kLabelReplace},
    Function{"last_over_time", kMatrix},
    Function{"ln", kVector},
    Function{"log10", kVector},
    Function{"log2", kVector},
    Function{"max_over_time", kMatrix},
    Function{"min_over_time", kMatrix},
    Function{"minute", kVector, 1},
    Function{"month", kVector, 1},
    Function{"pi", none(), 0, V::Scalar},
    Function{"predict_linear", kMatrixScalar},
    Function{"present_over_time", kMatrix},
    Function{"quantile_over_time", kScalarMatrix},
    Function{"rad", kVector},
    Function{"rate", kMatrix},
    Function{"resets", kMatrix},
    Function{"round", kVectorScalar, 1},
    Function{"scalar", kVector, 0, V::Scalar},
    Function{"sgn", kVector},
    Function{"sin", kVector},
    Function{"sinh", kVector},
    Function{"sort", kVector},
    Function{"sort_desc", kVector},
    Function{"sqrt", kVector},
    Function{"stddev_over_time", kMatrix},
    Function{"stdvar_over_time", kMatrix},
    Function{"sum_over_time", kMatrix},
    Function{"tan", kVector},
    Function{"tanh", kVector},
    Function{"time", none(), 0, V::Scalar},
    Function{"timestamp", kVector},
    Function{"vector", kScalar},
    Function{"year", kVector, 1},
};

}  // namespace

const Function* find_function(std::string_view name) {
  std::size_t lo = 0;
  std::size_t hi = kFunctions.size();
  // Entries before lo sort below the name and entries from hi on do not, so the loop ends at the
  // first entry not less than the name.
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kFunctions[mid].name < name) {
      lo = mid + 1;
    } else {
      // mid may be the match itself, so hi stops at it rather than below it.
      hi = mid;
    }
  }
  // The size check comes first because a name after every entry, such as zzz, leaves lo one past
  // the end. A near miss such as rat stops at rate and fails the equality test.
  return lo < kFunctions.size() && kFunctions[lo].name == name ? &kFunctions[lo] : nullptr;
}

}  // namespace wick::promql
