/*
 * Checks slugs, object names and label keys byte by byte through one helper, `fits`, which takes
 * the length limit, the rule for the ends and the allowed bytes. Label values go their own way:
 * their length counts characters, and only control characters are refused. Label keys alone report
 * failure as an error that carries the text.
 */
#include "core/names.h"

#include <string>

#include "core/text.h"
#include "core/unicode.h"

namespace wick {
namespace {

bool is_lower_or_digit(char c) { return is_ascii_lower(c) || is_ascii_digit(c); }

// Length within [min, max] bytes, every byte allowed, and the ends (when
// `ends` is set) a lower-case letter or digit.
template <class Allowed>
bool fits(std::string_view text, std::size_t max, bool ends, Allowed allowed) {
  // Refusing empty text first gives front() and back() a byte to read, here and in is_valid_slug.
  if (text.empty() || text.size() > max) return false;
  for (char c : text) {
    if (!allowed(c)) return false;
  }
  return !ends || (is_lower_or_digit(text.front()) && is_lower_or_digit(text.back()));
}

}  // namespace

bool is_valid_slug(std::string_view text) {
  return fits(text, 63, false, [](char c) { return is_lower_or_digit(c) || c == '-'; }) && text.front() != '-';
}

bool is_valid_object_name(SpecKind kind, std::string_view name) {
  if (kind == SpecKind::Secret) {
    // No upper limit on a secret's name, and no rule for its ends.
    return fits(name, std::string_view::npos, false,
                [](char c) { return is_ascii_upper(c) || is_lower_or_digit(c) || c == '_'; });
  }
  return fits(name, 253, true, [](char c) { return is_lower_or_digit(c) || c == '.' || c == '-'; });
}

bool is_valid_label_value(std::string_view text) {
  if (char_count(text) > 256) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x20 || b == 0x7F) return false;
    // U+0080 to U+009F are C2 80 to C2 9F.
    if (b == 0xC2 && i + 1 < text.size()) {
      // U+0085 is C2 85 and is refused; U+00A0 is C2 A0 and passes.
      auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return false;
    }
  }
  return true;
}

Status check_label_key(std::string_view key) {
  bool ok =
      fits(key, 128, true, [](char c) { return is_lower_or_digit(c) || c == '-' || c == '.' || c == '/' || c == '_'; });
  if (!ok) return Error("invalid label key " + std::string(key));
  return {};
}

}  // namespace wick
