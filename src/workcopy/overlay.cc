#include "workcopy/overlay.h"

#include "checks/spec_file.h"
#include "workcopy/spec_tree_files.h"
#include "workcopy/working_copy.h"

namespace wick {

bool same_spec_content(std::string_view path, std::string_view working, std::string_view base) {
  if (working == base) return true;
  const auto canonical = canonical_spec_text(path, working);
  const std::string* text = std::get_if<std::string>(&canonical);
  return text && *text == base;
}

Overlay diff_spec_trees(const SpecTree& base, const SpecTree& working) {
  Overlay overlay;
  for (const auto& [path, bytes] : working) {
    auto it = base.find(path);
    if (it != base.end() && same_spec_content(path, bytes, it->second)) continue;
    overlay.emplace_hint(overlay.end(), path, bytes);
  }
  for (const auto& [path, bytes] : base) {
    if (!working.contains(path)) overlay.emplace(path, std::nullopt);
  }
  return overlay;
}

Result<Overlay> working_copy_changes(const WorkingCopy& wc) {
  WICK_ASSIGN(SpecTree base, read_base_tree(wc));
  WICK_ASSIGN(SpecTree working, read_spec_tree(wc));
  return diff_spec_trees(base, working);
}

}  // namespace wick
