/*
 * Walks an overlay entry by entry and gathers either one summary text or one JSON row per entry.
 * Both functions take an entry's old and new text from the same helper, so the two outputs
 * describe the same change.
 */
#include "commands/testing/overlay_diff.h"

#include "commands/diff/diff_render.h"
#include "core/json.h"
#include "core/unicode.h"
#include "workcopy/overlay_entry.h"
#include "workcopy/testing/whole_tree_diff.h"

namespace wick {

std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay) {
  OverlayDiffSummary summary;
  for (const auto& [path, content] : overlay) {
    const testing::EntryTexts texts = testing::overlay_entry_texts(base, path, content);
    summary.add(path, texts.old_text, texts.new_text, !content, base.contains(path));
  }
  return summary.text();
}

Json diff_file_rows(const Overlay& overlay, const SpecTree& base) {
  // Starting from an explicit array makes an empty overlay give [] and not null.
  Json rows = Json::array();
  for (const auto& [path, content] : overlay) {
    const testing::EntryTexts texts = testing::overlay_entry_texts(base, path, content);
    rows.push_back({{"path", path},
                    {"change", file_change_kind(base, path, content)},
                    // The file's bytes may be anything; JSON text stays UTF-8.
                    {"unified", lossy_utf8(format_file_diff(path, texts.old_text, texts.new_text))}});
  }
  return rows;
}

}  // namespace wick
