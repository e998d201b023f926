// Reading an importer's input file: any bytes become UTF-8 text or one
// refusal, never a crash. Valid UTF-8 is kept as it is; UTF-16 after its
// byte order mark is decoded only where that is asked for, and the text it
// gives, written back as UTF-16 in the same byte order, is the file again.
#include <string>

#include "core/unicode.h"
#include "fuzz_check.h"
#include "importers/read_input_file.h"

namespace {

// The UTF-8 text as UTF-16 with a byte order mark; false where a byte
// sequence is no character.
bool utf16_of(std::string_view text, bool big_endian, std::string& out) {
  out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (at + length > text.size()) return false;
    char32_t code = length == 1 ? c : length == 2 ? c & 0x1F : length == 3 ? c & 0x0F : c & 0x07;
    for (std::size_t i = 1; i < length; ++i) code = (code << 6) | (static_cast<unsigned char>(text[at + i]) & 0x3F);
    at += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      put(0xD800 + (code >> 10));
      put(0xDC00 + (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(wick::fuzz::input_text(data, size));
  const bool utf8 = wick::is_valid_utf8(bytes);
  auto refused = wick::input_file_text(bytes, wick::Utf16Files::refused);
  auto decoded = wick::input_file_text(bytes, wick::Utf16Files::decoded);
  FUZZ_CHECK(refused.ok() == utf8);
  if (utf8) {
    FUZZ_CHECK(*refused == bytes && decoded.ok() && *decoded == bytes);
    return 0;
  }
  if (!decoded) return 0;
  FUZZ_CHECK(wick::is_valid_utf8(*decoded));
  const bool big_endian = bytes.starts_with("\xFE\xFF");
  FUZZ_CHECK(big_endian || bytes.starts_with("\xFF\xFE"));
  std::string again;
  FUZZ_CHECK(utf16_of(*decoded, big_endian, again));
  FUZZ_CHECK(again == bytes);
  return 0;
}
