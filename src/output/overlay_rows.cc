/*
 * Turns overlay entries into JSON rows, in the order the overlay is walked; an entry equal to the
 * base still gets its row.
 */
#include "output/overlay_rows.h"

#include "core/json.h"
#include "output/overlay_entry.h"
#include "output/unified_diff.h"

namespace wick {

Json status_rows(const Overlay& overlay, const SpecTree& base) {
  Json rows = Json::array();
  for (const auto& [path, content] : overlay) {
    // Json objects keep their keys sorted, so "change" is printed before "path" whatever the order
    // here.
    rows.push_back({{"path", path}, {"change", file_change_kind(base, path, content)}});
  }
  return rows;
}

Json diff_file_rows(const Overlay& overlay, const SpecTree& base) {
  Json rows = Json::array();
  for (const auto& [path, content] : overlay) {
    const EntryTexts texts = overlay_entry_texts(base, path, content);
    rows.push_back({{"path", path},
                    {"change", file_change_kind(base, path, content)},
                    {"unified", format_file_diff(path, texts.old_text, texts.new_text)}});
  }
  return rows;
}

}  // namespace wick
