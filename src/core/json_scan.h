// The tokens of JSON text that take more than a glance: strings (escapes,
// surrogate pairs, UTF-8) and numbers. The readers built on them keep their
// own structure, values and words for a refusal; the scanning is the same
// for all of them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace wick {

// Why a token is no JSON.
enum class JsonScanFailure {
  kNone,
  kEndOfText,              // the text ends inside the token
  kInvalidEscape,          // a backslash without one of "\/bfnrtu after it, or \u without four hex digits
  kLoneSurrogate,          // \u of a low surrogate, or of a high one paired with no low one
  kUnpairedHighSurrogate,  // \u of a high surrogate followed by anything but \u
  kControlCharacter,       // a byte below 0x20 inside a string
  kInvalidUtf8,            // string bytes that are no UTF-8
  kUnexpectedByte,         // a number's byte where a digit must be
};

// A failed scan ends at the text's length for kEndOfText, else just past
// the byte that failed (for kInvalidUtf8, past the closing quote).
struct JsonStringScan {
  JsonScanFailure failure = JsonScanFailure::kNone;
  // Past the closing quote, or the failure's place.
  std::size_t end = 0;
  // The string's text: a view into the JSON text without escapes, else a
  // view of the decoded text.
  std::string_view text;
  bool escaped = false;
};

// scan_json_string of the string that began at `begin` and whose bytes up to
// `at` are printable ASCII.
JsonStringScan scan_json_string_from(std::string_view json, std::size_t begin, std::size_t at, std::string& decoded);

// The string whose opening quote is just before `at`. Where it holds an
// escape, `decoded` is replaced by its decoded text (else left alone), which
// `text` then views. UTF-8 is judged once the closing quote is found, so any
// other failure comes first.
//
// Most strings are short runs of printable ASCII: byte by byte, such a
// string is read before a scan by words would have started.
inline JsonStringScan scan_json_string(std::string_view json, std::size_t at, std::string& decoded) {
  const std::size_t bytewise_end = json.size() - at < 16 ? json.size() : at + 16;
  for (std::size_t i = at; i < bytewise_end; ++i) {
    const auto c = static_cast<unsigned char>(json[i]);
    if (c == '"') {
      JsonStringScan scan;
      scan.end = i + 1;
      scan.text = json.substr(at, i - at);
      return scan;
    }
    if (c < 0x20 || c >= 0x80 || c == '\\') return scan_json_string_from(json, at, i, decoded);
  }
  return scan_json_string_from(json, at, bytewise_end, decoded);
}

// The same string checked for its grammar only, as a reader skipping a value
// it does not keep: escapes are not decoded (`text` stays empty), surrogates
// not paired and UTF-8 not judged.
JsonStringScan skip_json_string(std::string_view json, std::size_t at);

// -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? from `at`, the first digit
// (a leading minus sign is the caller's).
struct JsonNumberScan {
  JsonScanFailure failure = JsonScanFailure::kNone;
  // Past the number, or the failure's place as for strings.
  std::size_t end = 0;
  // Past the digits of the integer part.
  std::size_t integer_end = 0;
  // With a fraction or an exponent.
  bool is_float = false;
};

JsonNumberScan scan_json_number(std::string_view json, std::size_t at);

}  // namespace wick
