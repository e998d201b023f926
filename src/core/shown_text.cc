#include "core/shown_text.h"

#include "core/unicode.h"

namespace wick {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The most continuation bytes a UTF-8 character holds.
constexpr std::size_t kLongestContinuation = 3;

// shown_start within `bound`, each line feed written `\n`, then shown_rest.
std::string shown_within(std::string_view text, std::size_t bound) {
  const std::string_view start = shown_start(text, bound);
  std::string out;
  out.reserve(start.size() + 32);
  for (char c : start) {
    if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out + shown_rest(text, bound);
}

}  // namespace

std::string_view shown_start(std::string_view text, std::size_t bound) {
  if (text.size() <= bound) return text;
  std::size_t cut = bound;
  // Back to the start of the character the cut falls in; a run of
  // continuation bytes longer than a character is no character, and is cut
  // where it lies.
  std::size_t back = cut;
  while (back > 0 && back + kLongestContinuation >= cut && is_continuation(text[back])) --back;
  if (!is_continuation(text[back])) cut = back;
  return text.substr(0, cut);
}

std::string shown_rest(std::string_view text, std::size_t bound) {
  return text.size() <= bound ? std::string() : cut_note(text.size());
}

std::string cut_note(std::size_t size) { return "... (" + std::to_string(size) + " bytes)"; }

std::string shown_text(std::string_view text) { return shown_within(text, kShownTextBytes); }

std::string shown_path(std::string_view path) { return shown_within(path, kShownPathBytes); }

std::string shown_quoted(std::string_view text) { return quoted(shown_start(text)) + shown_rest(text); }

}  // namespace wick
