// Reading an importer's input file: any bytes become UTF-8 text or one
// refusal, never a crash. Valid UTF-8 is kept as it is; UTF-16 after its
// byte order mark is decoded only where that is asked for, and the text it
// gives, written back as UTF-16 in the same byte order, is the file again.
#include <string>
#include <string_view>

#include "core/unicode.h"
#include "fuzz_check.h"
#include "importers/read_input_file.h"

namespace {

// The UTF-8 text as UTF-16 with a byte order mark.
std::string utf16_of(std::string_view text, bool big_endian) {
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  auto put = [&](char32_t unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += big_endian ? high : low;
    out += big_endian ? low : high;
  };
  for (char32_t code : wick::decode_utf8(text)) {
    if (code >= 0x10000) {
      code -= 0x10000;
      put(0xD800 + (code >> 10));
      put(0xDC00 + (code & 0x3FF));
    } else {
      put(code);
    }
  }
  return out;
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
  FUZZ_CHECK(utf16_of(*decoded, big_endian) == bytes);
  return 0;
}
