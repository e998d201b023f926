/*
 * Works out an overlay from two trees in memory, narrows it to the filtered paths in canonical
 * form, and gives the old and new text of one entry.
 */
#include "workcopy/testing/whole_tree_diff.h"

#include <utility>
#include <variant>

#include "checks/spec_file.h"
#include "workcopy/overlay.h"
#include "workcopy/path_filter.h"

namespace wick::testing {

Overlay diff_spec_trees(const SpecTree& base, const SpecTree& working) {
  Overlay overlay;
  for (const auto& [path, bytes] : working) {
    auto it = base.find(path);
    if (it != base.end() && same_spec_content(path, bytes, it->second)) continue;
    overlay.emplace_hint(overlay.end(), path, bytes);
  }
  // Adds only paths the first loop cannot have added. With a and b in the base, and a changed b
  // and a new c in the working tree, the overlay holds b and c with bytes and a with nullopt.
  for (const auto& [path, bytes] : base) {
    if (!working.contains(path)) overlay.emplace(path, std::nullopt);
  }
  return overlay;
}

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

EntryTexts overlay_entry_texts(const SpecTree& base, const std::string& path,
                               const std::optional<std::string>& content) {
  EntryTexts texts;
  if (auto it = base.find(path); it != base.end()) texts.old_text = it->second;
  // `content` must outlive the result: a plain std::string argument would become a temporary
  // optional, and the view into it would dangle.
  if (content) texts.new_text = *content;
  return texts;
}

}  // namespace wick::testing
