#include "importers/ruby_number_text.h"

#include <charconv>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/json.h"

namespace wick {

namespace {

// Ruby's Float#to_s: the shortest digits that read back as the same double;
// fixed notation from 0.0001 up to 15 integer digits, with at least one
// digit after the point, else one digit, the point, the others and a signed
// exponent of at least two digits.
std::string ruby_float_text(double value) {
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  std::string out;
  if (text.starts_with('-')) {
    out = "-";
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  const std::string_view exponent_text = text.substr(e + 1);
  std::from_chars(exponent_text.data() + (exponent_text.starts_with('+') ? 1 : 0),
                  exponent_text.data() + exponent_text.size(), exponent);
  const int point = exponent + 1;  // digits before the point
  const int count = static_cast<int>(digits.size());
  if (point > 0 && point < count) return out + digits.substr(0, point) + "." + digits.substr(point);
  if (point > 0 && point <= 15) return out + digits + std::string(point - count, '0') + ".0";
  if (point <= 0 && point > -4) return out + "0." + std::string(-point, '0') + digits;
  char exponent_part[16];
  std::snprintf(exponent_part, sizeof exponent_part, "e%+03d", point - 1);
  return out + digits.substr(0, 1) + "." + (count > 1 ? digits.substr(1) : "0") + exponent_part;
}

}  // namespace

std::string ruby_number_text(const Json& number) {
  if (number.is_number_float()) return ruby_float_text(number.get<double>());
  return number.dump();
}

}  // namespace wick
