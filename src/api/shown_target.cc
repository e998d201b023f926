#include "api/shown_target.h"

namespace wick {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string rest_note(std::size_t size) { return "... (" + std::to_string(size) + " bytes)"; }

}  // namespace

std::string_view shown_start(std::string_view text) {
  if (text.size() <= kShownTargetBytes) return text;
  std::size_t cut = kShownTargetBytes;
  // Back to the start of the character the cut falls in; a run of
  // continuation bytes longer than a character is no character, and is cut
  // where it lies.
  std::size_t back = cut;
  while (back > 0 && back + 3 >= cut && is_continuation(text[back])) --back;
  if (!is_continuation(text[back])) cut = back;
  return text.substr(0, cut);
}

std::string shown_rest(std::string_view text) {
  return text.size() <= kShownTargetBytes ? std::string() : rest_note(text.size());
}

std::string shown_target(std::string_view base_url, std::string_view path) {
  const std::size_t size = base_url.size() + path.size();
  std::string joined(base_url.substr(0, kShownTargetBytes + 1));
  joined.append(path.substr(0, kShownTargetBytes + 1 - joined.size()));
  if (size <= kShownTargetBytes) return joined;
  std::string shown(shown_start(joined));
  return shown + rest_note(size);
}

}  // namespace wick
