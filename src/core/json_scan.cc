#include "core/json_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

constexpr std::uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The bytes of `word` (eight bytes of the text, the first in the lowest
// bits) that end a plain run of a string: a quote, a backslash or a control
// character, each marked by its high bit. The lowest mark is exact; marks
// above it may be spurious.
std::uint64_t string_stops(std::uint64_t word) {
  const auto zero_bytes = [](std::uint64_t v) { return (v - kEveryByte) & ~v & kHighBits; };
  const std::uint64_t below_space = (word - kEveryByte * 0x20) & ~word & kHighBits;
  return zero_bytes(word ^ (kEveryByte * '"')) | zero_bytes(word ^ (kEveryByte * '\\')) | below_space;
}

// Moves `at` eight bytes at a time up to the next byte that may end a plain
// run; `ascii` turns false when a byte passed has its high bit set.
void skip_plain_words(std::string_view json, std::size_t& at, bool& ascii) {
  if constexpr (std::endian::native != std::endian::little) return;
  while (at + 8 <= json.size()) {
    std::uint64_t word;
    std::memcpy(&word, json.data() + at, sizeof word);
    const std::uint64_t stops = string_stops(word);
    if (stops != 0) {
      const int plain = std::countr_zero(stops) / 8;
      if (word & kHighBits & ((std::uint64_t{1} << (8 * plain)) - 1)) ascii = false;
      at += static_cast<std::size_t>(plain);
      return;
    }
    if (word & kHighBits) ascii = false;
    at += 8;
  }
}

// Four hex digits from `at`, the value of a \u escape.
JsonScanFailure hex4(std::string_view json, std::size_t& at, std::uint32_t& out) {
  if (json.size() - at < 4) {
    at = json.size();
    return JsonScanFailure::kEndOfText;
  }
  out = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = hex_digit_value(json[at++]);
    if (digit < 0) return JsonScanFailure::kInvalidEscape;
    out = out << 4 | static_cast<std::uint32_t>(digit);
  }
  return JsonScanFailure::kNone;
}

// The escape after the backslash at `at - 1`, appended to `out` when given
// (a surrogate pair as its one character), else only checked for its
// grammar. `at` ends past the escape or at the failure's place.
JsonScanFailure escape(std::string_view json, std::size_t& at, std::string* out) {
  if (at >= json.size()) return JsonScanFailure::kEndOfText;
  const char letter = json[at++];
  char simple = 0;
  switch (letter) {
    case '"':
      simple = '"';
      break;
    case '\\':
      simple = '\\';
      break;
    case '/':
      simple = '/';
      break;
    case 'b':
      simple = '\b';
      break;
    case 'f':
      simple = '\f';
      break;
    case 'n':
      simple = '\n';
      break;
    case 'r':
      simple = '\r';
      break;
    case 't':
      simple = '\t';
      break;
    case 'u':
      break;
    default:
      return JsonScanFailure::kInvalidEscape;
  }
  if (simple != 0) {
    if (out) out->push_back(simple);
    return JsonScanFailure::kNone;
  }
  std::uint32_t cp = 0;
  if (const JsonScanFailure failed = hex4(json, at, cp); failed != JsonScanFailure::kNone) return failed;
  if (!out) return JsonScanFailure::kNone;
  if (cp >= 0xDC00 && cp <= 0xDFFF) return JsonScanFailure::kLoneSurrogate;
  if (cp >= 0xD800 && cp <= 0xDBFF) {
    for (const char want : {'\\', 'u'}) {
      if (at >= json.size()) return JsonScanFailure::kEndOfText;
      if (json[at++] != want) return JsonScanFailure::kUnpairedHighSurrogate;
    }
    std::uint32_t low = 0;
    if (const JsonScanFailure failed = hex4(json, at, low); failed != JsonScanFailure::kNone) return failed;
    if (low < 0xDC00 || low > 0xDFFF) return JsonScanFailure::kLoneSurrogate;
    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(*out, static_cast<char32_t>(cp));
  return JsonScanFailure::kNone;
}

JsonStringScan failed_at(JsonScanFailure failure, std::size_t at) {
  JsonStringScan scan;
  scan.failure = failure;
  scan.end = at;
  return scan;
}

}  // namespace

JsonStringScan scan_json_string_from(std::string_view json, std::size_t begin, std::size_t at, std::string& decoded) {
  std::size_t run = begin;  // the start of the plain run not yet copied
  bool ascii = true;
  bool escaped = false;
  for (;;) {
    skip_plain_words(json, at, ascii);
    if (at >= json.size()) return failed_at(JsonScanFailure::kEndOfText, json.size());
    const auto c = static_cast<unsigned char>(json[at]);
    if (c == '"') {
      JsonStringScan scan;
      if (escaped) {
        decoded.append(json.substr(run, at - run));
        scan.text = decoded;
      } else {
        scan.text = json.substr(begin, at - begin);
      }
      scan.end = at + 1;
      scan.escaped = escaped;
      if (!ascii && !is_valid_utf8(scan.text)) return failed_at(JsonScanFailure::kInvalidUtf8, scan.end);
      return scan;
    }
    if (c == '\\') {
      if (!escaped) decoded.clear();
      escaped = true;
      decoded.append(json.substr(run, at - run));
      ++at;
      if (const JsonScanFailure failed = escape(json, at, &decoded); failed != JsonScanFailure::kNone) {
        return failed_at(failed, at);
      }
      run = at;
      continue;
    }
    if (c < 0x20) return failed_at(JsonScanFailure::kControlCharacter, at + 1);
    if (c >= 0x80) ascii = false;
    ++at;
  }
}

JsonStringScan skip_json_string(std::string_view json, std::size_t at) {
  bool ascii = true;
  for (;;) {
    skip_plain_words(json, at, ascii);
    if (at >= json.size()) return failed_at(JsonScanFailure::kEndOfText, json.size());
    const auto c = static_cast<unsigned char>(json[at]);
    if (c == '"') {
      JsonStringScan scan;
      scan.end = at + 1;
      return scan;
    }
    if (c == '\\') {
      ++at;
      if (const JsonScanFailure failed = escape(json, at, nullptr); failed != JsonScanFailure::kNone) {
        return failed_at(failed, at);
      }
      continue;
    }
    if (c < 0x20) return failed_at(JsonScanFailure::kControlCharacter, at + 1);
    ++at;
  }
}

JsonNumberScan scan_json_number(std::string_view json, std::size_t at) {
  JsonNumberScan scan;
  const auto digit_at = [&](std::size_t i) { return i < json.size() && is_ascii_digit(json[i]); };
  const auto fail = [&](std::size_t i) {
    scan.failure = i >= json.size() ? JsonScanFailure::kEndOfText : JsonScanFailure::kUnexpectedByte;
    scan.end = i >= json.size() ? json.size() : i + 1;
    return scan;
  };
  // At least one digit from `at`, `at` ending past the last.
  const auto digits = [&](std::size_t& i) {
    if (!digit_at(i)) return false;
    while (digit_at(i)) ++i;
    return true;
  };
  if (!digit_at(at)) return fail(at);
  if (json[at] == '0') {
    ++at;
    if (digit_at(at)) return fail(at);
  } else {
    digits(at);
  }
  scan.integer_end = at;
  if (at < json.size() && json[at] == '.') {
    ++at;
    scan.is_float = true;
    if (!digits(at)) return fail(at);
  }
  if (at < json.size() && (json[at] == 'e' || json[at] == 'E')) {
    ++at;
    scan.is_float = true;
    if (at < json.size() && (json[at] == '+' || json[at] == '-')) ++at;
    if (!digits(at)) return fail(at);
  }
  scan.end = at;
  return scan;
}

}  // namespace wick
