/*
 * Reads a loosely written version by trying the trimmed text as it stands and, if that fails,
 * padding its numeric part with zeros and parsing again.
 */
#include "spec/lenient_version.h"

#include <algorithm>
#include <string>

#include "core/unicode.h"

namespace wick {

std::optional<SemanticVersion> parse_lenient_version(std::string_view text) {
  text = trim(text);
  while (text.starts_with('v')) text.remove_prefix(1);
  if (auto version = parse_semantic_version(text)) return std::move(version).value();
  // npos is the largest size, so min finds whichever mark comes first: "1.2-rc.1" splits into
  // "1.2" and "-rc.1".
  std::size_t split = std::min(text.find('+'), text.find('-'));
  std::string_view core = text.substr(0, split);
  std::string_view suffix = split == std::string_view::npos ? "" : text.substr(split);
  std::string built;
  switch (std::count(core.begin(), core.end(), '.')) {
    case 0:
      built = std::string(core) + ".0.0" + std::string(suffix);
      break;
    case 1:
      built = std::string(core) + ".0" + std::string(suffix);
      break;
    default:
      return std::nullopt;
  }
  if (auto version = parse_semantic_version(built)) return std::move(version).value();
  return std::nullopt;
}

}  // namespace wick
