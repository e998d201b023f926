#include "importers/yaml_scalar.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <regex>
#include <string>

#include "core/base64.h"
#include "core/text.h"
#include "core/unicode.h"
#include "importers/go_underscores.h"
#include "importers/ruby_base64.h"
#include "importers/unwritable_values.h"

namespace wick {

namespace {

PlainScalar value_of(Json value) { return {PlainScalar::Kind::value, std::move(value), {}, {}, {}}; }
PlainScalar text_of(std::string_view text) { return value_of(Json(std::string(text))); }
PlainScalar unsure(std::string_view text, std::string note = {}) {
  return {PlainScalar::Kind::unsure, Json(std::string(text)), {}, std::move(note), {}};
}
PlainScalar refused(std::string refusal) { return {PlainScalar::Kind::refused, Json(), std::move(refusal), {}, {}}; }
PlainScalar unwritable(Json value, std::string refusal) {
  PlainScalar typed = refused(std::move(refusal));
  typed.value = std::move(value);
  typed.unwritable = true;
  return typed;
}
PlainScalar out_of_range(std::string_view text) {
  return unwritable(out_of_range_integer(text), "integer out of range: " + std::string(text));
}
// An infinity or nan, `value`, written `text`.
PlainScalar no_json_form(std::string_view text, double value) {
  return unwritable(Json(value), std::string(text) + " has no JSON form");
}
// .inf, -.Inf, .nan ... as the loaders read them.
PlainScalar special_float(std::string_view text) {
  if (ascii_lower(text).ends_with("nan")) return no_json_form(text, std::numeric_limits<double>::quiet_NaN());
  const double infinity = std::numeric_limits<double>::infinity();
  return no_json_form(text, text.starts_with('-') ? -infinity : infinity);
}

bool is_digit(char c, int base) {
  switch (base) {
    case 2:
      return c == '0' || c == '1';
    case 8:
      return is_octal_digit(c);
    case 16:
      return is_ascii_hex_digit(c);
    default:
      return is_ascii_digit(c);
  }
}

bool all_digits(std::string_view s, int base) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [base](char c) { return is_digit(c, base); });
}

bool all_of_chars(std::string_view s, std::string_view allowed) {
  return !s.empty() && s.find_first_not_of(allowed) == std::string_view::npos;
}

std::string without(std::string_view s, std::string_view dropped) {
  std::string out;
  for (char c : s) {
    if (dropped.find(c) == std::string_view::npos) out.push_back(c);
  }
  return out;
}

// Digits (already checked) in `base` as an integer; nullopt beyond the
// unsigned range, or below the signed one when `negative`.
std::optional<Json> integer(std::string_view digits, int base, bool negative) {
  errno = 0;
  std::string text(digits);
  unsigned long long magnitude = std::strtoull(text.c_str(), nullptr, base);
  if (errno == ERANGE) return std::nullopt;
  if (!negative) return Json(static_cast<std::uint64_t>(magnitude));
  constexpr auto kMinMagnitude = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + 1;
  if (magnitude > kMinMagnitude) return std::nullopt;
  if (magnitude == kMinMagnitude) return Json(std::numeric_limits<std::int64_t>::min());
  return Json(-static_cast<std::int64_t>(magnitude));
}

PlainScalar integer_or_refusal(std::string_view text, std::string_view digits, int base, bool negative) {
  if (auto n = integer(digits, base, negative)) return value_of(std::move(*n));
  return out_of_range(text);
}

template <std::size_t N>
bool one_of_words(const std::array<std::string_view, N>& words, std::string_view s) {
  return std::find(words.begin(), words.end(), s) != words.end();
}

constexpr std::array<std::string_view, 5> kCoreNull = {"", "~", "null", "Null", "NULL"};
constexpr std::array<std::string_view, 3> kCoreTrue = {"true", "True", "TRUE"};
constexpr std::array<std::string_view, 3> kCoreFalse = {"false", "False", "FALSE"};
constexpr std::array<std::string_view, 8> kBeatsTrue = {"y", "Y", "yes", "Yes", "YES", "on", "On", "ON"};
constexpr std::array<std::string_view, 8> kBeatsFalse = {"n", "N", "no", "No", "NO", "off", "Off", "OFF"};
constexpr std::array<std::string_view, 12> kSpecialFloats = {".inf",  ".Inf",  ".INF",  "+.inf", "+.Inf", "+.INF",
                                                             "-.inf", "-.Inf", "-.INF", ".nan",  ".NaN",  ".NAN"};

// [-+]? (digits ("." digits*)? | "." digits) ([eE] [-+]? digits)?
bool is_decimal_float(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  std::size_t int_start = i;
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  std::size_t int_digits = i - int_start;
  bool dot = false;
  std::size_t frac_digits = 0;
  if (i < s.size() && s[i] == '.') {
    dot = true;
    std::size_t frac_start = ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    frac_digits = i - frac_start;
  }
  if (int_digits == 0 && !(dot && frac_digits > 0)) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    std::size_t exp_start = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i == exp_start) return false;
  }
  return i == s.size();
}

// ---- YAML 1.2 core ----

PlainScalar core_scalar(std::string_view s) {
  if (one_of_words(kCoreNull, s)) return value_of(Json(nullptr));
  if (one_of_words(kCoreTrue, s)) return value_of(Json(true));
  if (one_of_words(kCoreFalse, s)) return value_of(Json(false));
  if (one_of_words(kSpecialFloats, s)) return special_float(s);
  if (s.substr(0, 2) == "0o" && all_digits(s.substr(2), 8)) return integer_or_refusal(s, s.substr(2), 8, false);
  if (s.substr(0, 2) == "0x" && all_digits(s.substr(2), 16)) return integer_or_refusal(s, s.substr(2), 16, false);
  bool negative = s[0] == '-';
  std::string_view body = (s[0] == '-' || s[0] == '+') ? s.substr(1) : s;
  bool leading_zero = body.size() > 1 && body[0] == '0' && is_ascii_digit(body[1]);
  if (all_digits(body, 10)) {
    if (leading_zero) return text_of(s);
    return integer_or_refusal(s, body, 10, negative);
  }
  // A float may begin with zeros there (00.5 is 0.5); only an integer may not.
  bool has_dot_or_exponent = s.find_first_of(".eE") != std::string_view::npos;
  if (has_dot_or_exponent && is_decimal_float(s)) return value_of(Json(std::strtod(std::string(s).c_str(), nullptr)));
  return text_of(s);
}

// ---- Filebeat and Winlogbeat: a YAML 1.1 loader in Go ----

// The integer forms of that loader, on the text with its '_' removed: an
// optional sign, then 0x, 0o or 0b and digits of that base, a 0 and octal
// digits, or decimal digits. A 0 followed by digits that are not all octal
// is read there as a float, of all things: kept as text.
std::optional<PlainScalar> beats_integer(std::string_view text, std::string_view plain) {
  bool negative = !plain.empty() && plain[0] == '-';
  std::string_view body = (!plain.empty() && (plain[0] == '-' || plain[0] == '+')) ? plain.substr(1) : plain;
  if (body.size() > 2 && body[0] == '0') {
    char prefix = body[1];
    int base = (prefix == 'x' || prefix == 'X')   ? 16
               : (prefix == 'o' || prefix == 'O') ? 8
               : (prefix == 'b' || prefix == 'B') ? 2
                                                  : 0;
    if (base != 0) {
      if (!all_digits(body.substr(2), base)) return std::nullopt;
      return integer_or_refusal(text, body.substr(2), base, negative);
    }
  }
  if (!all_digits(body, 10)) return std::nullopt;
  if (body.size() > 1 && body[0] == '0') {
    if (!all_digits(body.substr(1), 8)) return unsure(text);
    return integer_or_refusal(text, body.substr(1), 8, negative);
  }
  if (auto n = integer(body, 10, negative)) return value_of(std::move(*n));
  // Past 64 bits that loader falls back to its float parser, which takes
  // any decimal digits: the nearest double.
  const Json nearest(std::strtod(std::string(plain).c_str(), nullptr));
  return PlainScalar{PlainScalar::Kind::inexact,
                     nearest,
                     {},
                     "is an integer past 64 bits, which the Beats' YAML loader reads as the float " + nearest.dump() +
                         ", no longer exact",
                     {}};
}

PlainScalar beats_scalar(std::string_view s) {
  if (one_of_words(kCoreNull, s)) return value_of(Json(nullptr));
  if (one_of_words(kCoreTrue, s) || one_of_words(kBeatsTrue, s)) return value_of(Json(true));
  if (one_of_words(kCoreFalse, s) || one_of_words(kBeatsFalse, s)) return value_of(Json(false));
  if (one_of_words(kSpecialFloats, s)) return special_float(s);
  const char first = s[0];
  std::string plain;
  if (is_ascii_digit(first) || first == '-' || first == '+') {
    plain = without(s, "_");
    if (auto n = beats_integer(s, plain)) return std::move(*n);
  } else if (first == '.') {
    // Straight to Go's float parser, which takes '_' between digits only.
    if (!go_underscores_ok(s)) return text_of(s);
    plain = without(s, "_");
  } else {
    return text_of(s);
  }
  if (!is_decimal_float(plain)) return text_of(s);
  double value = std::strtod(plain.c_str(), nullptr);
  // A float past the range of a double stays text there.
  if (!std::isfinite(value)) return text_of(s);
  return value_of(Json(value));
}

// ---- Hiera data: Puppet's YAML 1.1 loader in Ruby ----

bool is_sexagesimal(std::string_view s) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  if (i >= s.size() || !is_ascii_digit(s[i])) return false;
  while (i < s.size() && (is_ascii_digit(s[i]) || s[i] == '_')) ++i;
  int groups = 0;
  while (i < s.size() && s[i] == ':') {
    ++i;
    std::size_t start = i;
    while (i < s.size() && is_ascii_digit(s[i]) && i - start < 2) ++i;
    if (i == start || (i - start == 2 && s[start] > '5')) return false;
    ++groups;
  }
  // Some of the loader's versions take two groups at most, others any
  // number: a note either way.
  if (groups < 1) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && (is_ascii_digit(s[i]) || s[i] == '_')) ++i;
  }
  return i == s.size();
}

bool is_valid_day(int year, int month, int day) {
  return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day))}
      .ok();
}

// Both forms below begin with four digits and a dash (a time may have a
// sign first): anything else is told apart without the expressions.
bool starts_like_a_date(std::string_view s) {
  const std::size_t d = s[0] == '-' ? 1 : 0;
  if (s.size() <= d + 4 || s[d + 4] != '-') return false;
  for (std::size_t i = d; i < d + 4; ++i) {
    if (!is_ascii_digit(s[i])) return false;
  }
  return true;
}

// "date" or "timestamp" for the forms Puppet's loader reads as a Ruby Date
// or Time, which are not among the classes its safe loading admits. It
// tells them by their digits alone and asks for the class before it reads
// the calendar: 2001-02-30 and 2001-00-10 are refused as 2001-12-14 is.
std::optional<std::string> puppet_date_or_time(std::string_view s) {
  constexpr std::size_t kLongestForm = 64;
  if (s.size() > kLongestForm || s.size() < 8 || !starts_like_a_date(s)) return std::nullopt;
  static const std::regex kDate(R"(^\d{4}-(1[012]|0\d|\d)-([12]\d|3[01]|0\d|\d)$)");
  static const std::regex kTime(
      R"(^-?\d{4}-\d{1,2}-\d{1,2}(?:[Tt]|\s+)\d{1,2}:\d\d:\d\d(?:\.\d*)?(?:\s*(?:Z|[-+]\d{1,2}:?(?:\d\d)?))?$)");
  const std::string text(s);
  if (std::regex_match(text, kDate)) return "date";
  if (std::regex_match(text, kTime)) return "timestamp";
  return std::nullopt;
}

// [-+]? ([0-9][0-9_,]*)? "." [0-9]* ([eE][-+][0-9]+)?
bool is_puppet_float(std::string_view s, bool& leading_digits) {
  std::size_t i = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? 1 : 0;
  leading_digits = i < s.size() && is_ascii_digit(s[i]);
  if (leading_digits) {
    while (i < s.size() && (is_ascii_digit(s[i]) || s[i] == '_' || s[i] == ',')) ++i;
  }
  if (i >= s.size() || s[i] != '.') return false;
  ++i;
  while (i < s.size() && is_ascii_digit(s[i])) ++i;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i >= s.size() || (s[i] != '-' && s[i] != '+')) return false;
    std::size_t start = ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i == start) return false;
  }
  return i == s.size();
}

// '_' only between two digits: 1_000 but not 1__000 or 1_.
bool is_puppet_decimal(std::string_view body) {
  if (body == "0") return true;
  if (body.empty() || body[0] < '1' || body[0] > '9') return false;
  for (std::size_t i = 1; i < body.size(); ++i) {
    if (body[i] == '_') {
      if (i + 1 >= body.size() || !is_ascii_digit(body[i + 1])) return false;
    } else if (!is_ascii_digit(body[i])) {
      return false;
    }
  }
  return true;
}

std::optional<PlainScalar> puppet_integer(std::string_view s) {
  bool negative = s[0] == '-';
  std::string_view body = (s[0] == '-' || s[0] == '+') ? s.substr(1) : s;
  struct Prefixed {
    std::string_view prefix;
    int base;
  };
  for (Prefixed form : {Prefixed{"0b", 2}, Prefixed{"0x", 16}, Prefixed{"0", 8}}) {
    if (!body.starts_with(form.prefix) || body.size() == form.prefix.size()) continue;
    std::string_view rest = body.substr(form.prefix.size());
    std::string digit_chars = form.base == 2 ? "01" : form.base == 8 ? "01234567" : "0123456789abcdefABCDEF";
    if (!all_of_chars(rest, digit_chars + "_,")) continue;
    if (rest.find(',') != std::string_view::npos) return unsure(s);
    std::string digits = without(rest, "_");
    if (digits.empty()) return form.base == 8 ? value_of(Json(std::uint64_t{0})) : unsure(s);
    return integer_or_refusal(s, digits, form.base, negative);
  }
  if (is_puppet_decimal(body)) return integer_or_refusal(s, without(body, "_"), 10, negative);
  // Thousands separators, and '_' where the loader's versions disagree.
  if (is_ascii_digit(body.empty() ? 'x' : body[0]) && body[0] != '0' && all_of_chars(body, "0123456789_,")) {
    return unsure(s);
  }
  return std::nullopt;
}

bool is_exponent_form(std::string_view s) {
  std::string plain = without(s, "_");
  return plain.find_first_of("eE") != std::string::npos && is_decimal_float(plain);
}

// A Ruby symbol loads, but Puppet's lookup checks each value it finds and
// takes none: the lookup of the key that holds it fails.
PlainScalar ruby_symbol(std::string_view text) {
  return {PlainScalar::Kind::unusable,
          Json(std::string(text)),
          {},
          "is a Ruby symbol to Puppet's loader, which Puppet's lookup refuses as a value; write it in quotes",
          {}};
}

PlainScalar puppet_scalar(std::string_view s) {
  const std::string folded = ascii_lower(s);
  if (folded.empty() || folded == "~" || folded == "null") return value_of(Json(nullptr));
  if (folded == "yes" || folded == "true" || folded == "on") return value_of(Json(true));
  if (folded == "no" || folded == "false" || folded == "off") return value_of(Json(false));
  if (folded == ".inf" || folded == "+.inf" || folded == "-.inf" || folded == ".nan") return special_float(s);
  if (is_sexagesimal(s)) return unsure(s, "Puppet's loader reads it as a number in base 60");
  if (s.size() > 1 && s[0] == ':') return ruby_symbol(s);
  if (auto when = puppet_date_or_time(s)) {
    PlainScalar refusal = refused(std::string(s) + " is a " + *when +
                                  " to Puppet's loader, which its safe loading refuses; "
                                  "write it in quotes");
    refusal.unloadable = "a " + *when;
    return refusal;
  }
  bool leading_digits = false;
  if (is_puppet_float(s, leading_digits)) {
    if (s == "." || s == "-." || s == "+.") return text_of(s);
    if (!leading_digits || s.find(',') != std::string_view::npos) return unsure(s);
    std::string plain = without(s, "_");
    double value = std::strtod(plain.c_str(), nullptr);
    if (!std::isfinite(value)) return no_json_form(s, value);
    return value_of(Json(value));
  }
  if (is_ascii_digit(s[0]) || s[0] == '-' || s[0] == '+') {
    if (auto n = puppet_integer(s)) return std::move(*n);
  }
  // Other loaders read these as numbers, this one as text, depending on its
  // version.
  if (is_exponent_form(s)) return unsure(s);
  return text_of(s);
}

// ---- scalars with a tag ----

const char* tag_name(YamlTag tag) {
  switch (tag) {
    case YamlTag::boolean:
      return "!!bool";
    case YamlTag::integer:
      return "!!int";
    case YamlTag::floating:
      return "!!float";
    case YamlTag::null:
      return "!!null";
    case YamlTag::binary:
      return "!!binary";
    default:
      return "its tag";
  }
}

PlainScalar not_of_tag(std::string_view text, YamlTag tag) {
  const char* kind = tag == YamlTag::boolean ? "a boolean" : tag == YamlTag::integer ? "an integer" : "a float";
  return refused(std::string(text) + " is not " + kind + ", as its tag " + tag_name(tag) + " asks");
}

// Whether a loader's plain value is of the kind a tag asks for; an integer
// asked to be a float becomes one.
PlainScalar of_kind(PlainScalar typed, std::string_view text, YamlTag tag) {
  const Json& value = typed.value;
  if (typed.kind == PlainScalar::Kind::refused && typed.unwritable) {
    const bool asked =
        tag == YamlTag::floating ? value.is_number_float() : tag == YamlTag::integer && !value.is_number();
    return asked ? typed : not_of_tag(text, tag);
  }
  if (typed.kind == PlainScalar::Kind::refused) return typed;
  if (typed.kind == PlainScalar::Kind::value) {
    if (tag == YamlTag::boolean && value.is_boolean()) return typed;
    if (tag == YamlTag::integer && value.is_number_integer()) return typed;
    if (tag == YamlTag::floating && value.is_number_float()) return typed;
    if (tag == YamlTag::floating && value.is_number_integer()) return value_of(Json(value.get<double>()));
  }
  return not_of_tag(text, tag);
}

// Decoded bytes as the one UTF-8 text a layer can hold.
PlainScalar binary_text(std::string bytes) {
  if (!is_valid_utf8(bytes)) {
    return refused("the !!binary value decodes to bytes that are not UTF-8 text, which a layer cannot hold");
  }
  return text_of(bytes);
}

// Standard base64, as Go decodes it: line breaks between its characters
// left out.
PlainScalar go_binary(std::string_view text) {
  std::optional<std::string> bytes = base64_decode(without(text, "\r\n"));
  if (!bytes) return refused("the !!binary value is not base64 text");
  return binary_text(std::move(*bytes));
}

// The forms go-yaml takes for a timestamp (Go's time.Parse of a date, a date
// and time with a zone after T or t, or one without a zone after spaces,
// seconds with up to nine decimals), which it hands on as the text written.
bool is_go_timestamp(std::string_view s) {
  constexpr std::size_t kLongestForm = 64;
  if (s.size() > kLongestForm || !starts_like_a_date(s) || s[0] == '-') return false;
  static const std::regex kForm(R"(^(\d{4})-(\d{1,2})-(\d{1,2}))"
                                R"((?:[Tt](\d{1,2}):(\d{1,2}):(\d{1,2})(?:[.,]\d{1,9})?(?:Z|[-+]\d\d:\d\d)|)"
                                R"( +(\d{1,2}):(\d{1,2}):(\d{1,2})(?:[.,]\d{1,9})?)?$)");
  const std::string text(s);
  std::smatch m;
  if (!std::regex_match(text, m, kForm)) return false;
  const auto field = [&](int i) { return m[i].matched ? std::stoi(m[i]) : 0; };
  const int month = field(2);
  if (month < 1 || month > 12 || !is_valid_day(field(1), month, field(3))) return false;
  const int hour = field(4) + field(7);
  const int minute = field(5) + field(8);
  const int second = field(6) + field(9);
  return hour <= 23 && minute <= 59 && second <= 59;
}

// go-yaml resolves !!bool, !!int, !!float, !!null and !!timestamp as plain
// scalars, whatever their style, then refuses a value of another kind but an
// integer asked to be a float (within the signed 64-bit range); it decodes
// !!binary and keeps any other tag's text.
PlainScalar beats_tagged(YamlTag tag, std::string_view s) {
  switch (tag) {
    case YamlTag::boolean:
    case YamlTag::integer:
      return of_kind(plain_scalar(YamlTypes::beats, s), s, tag);
    case YamlTag::floating: {
      PlainScalar typed = plain_scalar(YamlTypes::beats, s);
      if (typed.value.is_number_unsigned() &&
          typed.value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return not_of_tag(s, tag);
      }
      // A leading 0 before digits that are not all octal: a float to go-yaml.
      if (typed.kind == PlainScalar::Kind::unsure) return value_of(Json(std::strtod(without(s, "_").c_str(), nullptr)));
      // Past 64 bits: the float asked for.
      if (typed.kind == PlainScalar::Kind::inexact) return value_of(std::move(typed.value));
      return of_kind(std::move(typed), s, tag);
    }
    case YamlTag::null:
      if (one_of_words(kCoreNull, s)) return value_of(Json(nullptr));
      return refused(std::string(s) + " is not null, as its tag !!null asks");
    case YamlTag::timestamp:
      if (is_go_timestamp(s)) return text_of(s);
      return refused(std::string(s) + " is not a timestamp, as its tag !!timestamp asks");
    case YamlTag::binary:
      return go_binary(s);
    default:
      return text_of(s);
  }
}

// The YAML 1.2 core schema: a tag of its own asks for its kind, an integer
// of decimal digits may have leading zeros there; other tags keep the text.
PlainScalar core_tagged(YamlTag tag, std::string_view s) {
  const std::string_view body = (!s.empty() && (s[0] == '-' || s[0] == '+')) ? s.substr(1) : s;
  switch (tag) {
    case YamlTag::null:
      if (one_of_words(kCoreNull, s)) return value_of(Json(nullptr));
      return refused(std::string(s) + " is not null, as its tag !!null asks");
    case YamlTag::integer:
      if (all_digits(body, 10)) return integer_or_refusal(s, body, 10, s[0] == '-');
      return of_kind(core_scalar(s), s, tag);
    case YamlTag::floating:
      // Decimal forms only, which every YAML 1.2 loader parses alike.
      if (all_digits(body, 10) || is_decimal_float(s)) {
        const double value = std::strtod(std::string(s).c_str(), nullptr);
        if (!std::isfinite(value)) return no_json_form(s, value);
        return value_of(Json(value));
      }
      if (PlainScalar typed = core_scalar(s); typed.kind == PlainScalar::Kind::refused) return typed;
      return not_of_tag(s, tag);
    case YamlTag::boolean:
      return of_kind(core_scalar(s), s, tag);
    default:
      return text_of(s);
  }
}

// Psych decodes !!binary as Ruby decodes base64, makes a symbol of what !ruby/symbol holds and a
// float of what !!float holds (Ruby's Float of the plain value), and types
// every other tag's scalar as a plain one.
PlainScalar puppet_tagged(YamlTag tag, std::string_view s) {
  if (tag == YamlTag::binary) return binary_text(ruby_base64_decode(s));
  if (tag == YamlTag::ruby_symbol) return ruby_symbol(s);
  PlainScalar typed = puppet_scalar(s);
  if (tag != YamlTag::floating) return typed;
  if (typed.unwritable || (typed.kind == PlainScalar::Kind::value && typed.value.is_number())) {
    return of_kind(std::move(typed), s, tag);
  }
  if (typed.kind != PlainScalar::Kind::refused && is_decimal_float(s)) {
    const double value = std::strtod(std::string(s).c_str(), nullptr);
    if (std::isfinite(value)) return value_of(Json(value));
  }
  if (typed.kind == PlainScalar::Kind::refused) return typed;
  return not_of_tag(s, tag);
}

}  // namespace

std::string ruby_symbol_name(std::string_view plain) {
  if (plain.starts_with(':')) plain.remove_prefix(1);
  // Psych's pattern holds what lies between the quote and its last repeat
  // on the first line; text after it is dropped.
  if (!plain.empty() && (plain[0] == '"' || plain[0] == '\'')) {
    const std::string_view line = plain.substr(0, plain.find('\n'));
    const std::size_t close = line.rfind(plain[0]);
    if (close != std::string_view::npos && close > 0) {
      std::string_view held = line.substr(1, close - 1);
      if (held.starts_with(':')) held.remove_prefix(1);
      return std::string(held);
    }
  }
  return std::string(plain);
}

PlainScalar tagged_scalar(YamlTypes types, YamlTag tag, std::string_view text) {
  switch (types) {
    case YamlTypes::beats:
      return beats_tagged(tag, text);
    case YamlTypes::puppet:
      return puppet_tagged(tag, text);
    case YamlTypes::core:
      break;
  }
  return core_tagged(tag, text);
}

bool is_go_yaml_float(std::string_view text) {
  if (text.empty()) return false;
  if (one_of_words(kSpecialFloats, text)) return true;
  const PlainScalar typed = beats_scalar(text);
  switch (typed.kind) {
    case PlainScalar::Kind::value:
      return typed.value.is_number_float();
    case PlainScalar::Kind::inexact:
      return true;
    case PlainScalar::Kind::unsure:
    case PlainScalar::Kind::refused: {
      const std::string plain = without(text, "_");
      return is_decimal_float(plain) && std::isfinite(std::strtod(plain.c_str(), nullptr));
    }
    case PlainScalar::Kind::unusable:
      break;
  }
  return false;
}

PlainScalar plain_scalar(YamlTypes types, std::string_view text) {
  if (text.empty()) return value_of(Json(nullptr));
  switch (types) {
    case YamlTypes::beats:
      return beats_scalar(text);
    case YamlTypes::puppet:
      return puppet_scalar(text);
    case YamlTypes::core:
      break;
  }
  return core_scalar(text);
}

}  // namespace wick
