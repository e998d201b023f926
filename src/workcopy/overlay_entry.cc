#include "workcopy/overlay_entry.h"

namespace wick {

std::string_view file_change_kind(const SpecTree& base, const std::string& path,
                                  const std::optional<std::string>& content) {
  return file_change_kind(base.contains(path), content.has_value());
}

std::string_view file_change_kind(bool in_base, bool has_content) {
  if (!in_base) return "added";
  return has_content ? "modified" : "deleted";
}

EntryTexts overlay_entry_texts(const SpecTree& base, const std::string& path,
                               const std::optional<std::string>& content) {
  EntryTexts texts;
  if (auto it = base.find(path); it != base.end()) texts.old_text = it->second;
  if (content) texts.new_text = *content;
  return texts;
}

}  // namespace wick
