/*
 * Splits a double into sign, shortest round-trip digits and decimal exponent, and lays those
 * digits out in positional or exponent form, leaving the sign to the caller.
 */
#include "core/float_digits.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

namespace wick {

FloatDigits shortest_float_digits(double value) {
  char buf[64];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  FloatDigits f;
  if (sci.front() == '-') {
    f.negative = true;
    sci.remove_prefix(1);
  }
  // For 123.45 the text is 1.2345e+02, which gives the digits 12345 and the exponent 2.
  const std::size_t e_pos = sci.find('e');
  for (char c : sci.substr(0, e_pos)) {
    if (c != '.') f.digits.push_back(c);
  }
  f.exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
  return f;
}

std::string positional_float_text(const FloatDigits& f) {
  // Digits 12 with exponent -4 get three zeros after the point: 0.00012.
  if (f.exponent < 0) {
    return "0." + std::string(static_cast<std::size_t>(-f.exponent - 1), '0') + f.digits;
  }
  const std::size_t integer_digits = static_cast<std::size_t>(f.exponent) + 1;
  // With exponent 2, three digits stand before the point: 1 is padded to 100.0, and 12345 is split
  // into 123.45.
  if (f.digits.size() <= integer_digits) {
    return f.digits + std::string(integer_digits - f.digits.size(), '0') + ".0";
  }
  return f.digits.substr(0, integer_digits) + "." + f.digits.substr(integer_digits);
}

std::string exponent_float_text(const FloatDigits& f, bool plus_sign) {
  std::string text = f.digits.substr(0, 1);
  if (f.digits.size() > 1) text += "." + f.digits.substr(1);
  text += 'e';
  if (plus_sign && f.exponent >= 0) text += '+';
  text += std::to_string(f.exponent);
  return text;
}

}  // namespace wick
