// The shortest decimal digits of a double that read back to it, and the two
// layouts every float text of the program is made of. The JSON writer, the
// TOML writer and the spec reader's messages differ only in where they switch
// from one layout to the other and in the exponent's sign.
#pragma once

#include <string>

namespace wick {

// value = (negative ? -1 : 1) * d.ddd * 10^exponent, where `digits` holds
// d, d, d, ... without the point.
struct FloatDigits {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// For finite, non-zero values.
FloatDigits shortest_float_digits(double value);

// Without the sign: "123.45", "100.0", "0.00012".
std::string positional_float_text(const FloatDigits& f);

// Without the sign: "1.5e-7", "1e16", or with `plus_sign` "1e+16".
std::string exponent_float_text(const FloatDigits& f, bool plus_sign);

}  // namespace wick
