#include "workcopy/diff_overlay.h"

#include <variant>

#include "checks/spec_file.h"
#include "workcopy/path_filter.h"

namespace wick {

Overlay diff_overlay(Overlay overlay, const std::set<std::string>& filters) {
  const PathFilter filter(filters);
  Overlay kept;
  for (auto& [path, content] : overlay) {
    if (!filter.matches(path)) continue;
    if (content) {
      auto canonical = canonical_spec_text(path, *content);
      if (auto* text = std::get_if<std::string>(&canonical)) content = std::move(*text);
    }
    kept.emplace_hint(kept.end(), path, std::move(content));
  }
  return kept;
}

}  // namespace wick
