/*
 * Lower-cases UTF-8 text by way of ICU's UTF-16 string: repair the input, widen it, map it,
 * convert it back.
 */
#include "core/lower_case.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "core/unicode.h"

namespace wick {

std::string to_lower_full(std::string_view text) {
  std::string valid = lossy_utf8(text);
  icu::UnicodeString wide = icu::UnicodeString::fromUTF8(icu::StringPiece(valid.data(),
                                                                         static_cast<int32_t>(valid.size())));
  // The root locale gives the language-neutral full mapping.
  wide.toLower(icu::Locale::getRoot());
  // toUTF8String appends to its target, so `out` starts empty.
  std::string out;
  wide.toUTF8String(out);
  return out;
}

}  // namespace wick
