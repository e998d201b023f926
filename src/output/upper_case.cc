/*
 * Decodes the text to UTF-16, maps it by the root locale's rules and encodes it back, so the
 * length may change.
 */
#include "output/upper_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace wick {

std::string upper_case(std::string_view text) {
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  wide.toUpper(icu::Locale::getRoot());
  std::string out;
  wide.toUTF8String(out);
  return out;
}

}  // namespace wick
