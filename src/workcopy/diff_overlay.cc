#include "workcopy/diff_overlay.h"

#include <variant>

#include "checks/spec_file.h"
#include "workcopy/file_access.h"
#include "workcopy/file_context.h"
#include "workcopy/spec_file_list.h"
#include "workcopy/working_copy.h"

namespace wick {

Status for_each_diff_entry(const WorkingCopy& wc, const std::set<std::string>& filters,
                           const DiffEntryVisitor& visit) {
  WICK_ASSIGN(const SpecFileList base, list_spec_files(base_tree_dir(wc.root), filters));
  WICK_ASSIGN(const SpecFileList working, list_spec_files(wc.root, filters));
  // Two buffers serve every pair: their storage grows to the largest file
  // and is then reused.
  std::string base_bytes, working_bytes;
  auto b = base.begin();
  auto w = working.begin();
  while (b != base.end() || w != working.end()) {
    const bool in_base = b != base.end() && (w == working.end() || b->first <= w->first);
    const bool in_working = w != working.end() && (b == base.end() || w->first <= b->first);
    const std::string& path = in_base ? b->first : w->first;
    base_bytes.clear();
    if (in_base) WICK_TRY(with_reading_context(read_regular_file_into(b->second, base_bytes), b->second));
    if (in_working) WICK_TRY(with_reading_context(read_regular_file_into(w->second, working_bytes), w->second));

    DiffEntry entry{path, in_base, base_bytes, std::nullopt};
    // The canonical text decides whether a differing file counts as changed
    // (same_spec_content) and is then what the diff shows.
    Checked<std::string> canonical;
    if (in_working && !(in_base && base_bytes == working_bytes)) {
      canonical = canonical_spec_text(path, working_bytes);
      const std::string* text = std::get_if<std::string>(&canonical);
      if (!(in_base && text && *text == base_bytes)) entry.new_text = text ? std::string_view(*text) : working_bytes;
    }
    const bool changed = !in_working || entry.new_text.has_value();
    if (changed) WICK_TRY(visit(entry));
    if (in_base) ++b;
    if (in_working) ++w;
  }
  return {};
}

}  // namespace wick
