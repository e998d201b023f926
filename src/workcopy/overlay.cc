/*
 * Builds the overlay by walking a working copy's diff entries, each becoming a path with its
 * working bytes or with none. same_spec_content is the layout-blind comparison of one file.
 */
#include "workcopy/overlay.h"

#include "checks/spec_file.h"
#include "workcopy/diff_overlay.h"
#include "workcopy/working_copy.h"

namespace wick {

bool same_spec_content(std::string_view path, std::string_view working, std::string_view base) {
  if (working == base) return true;
  const auto canonical = canonical_spec_text(path, working);
  // A refused text holds no string here, so the pointer is null and the file counts as changed.
  const std::string* text = std::get_if<std::string>(&canonical);
  return text && *text == base;
}

Result<Overlay> working_copy_changes(const WorkingCopy& wc, FileSystem& fs, WorkingCopyLock* lock, RecordUse record) {
  Overlay overlay;
  WICK_TRY(for_each_diff_entry(
      wc, {},
      [&](const DiffEntry& entry) -> Status {
        std::optional<std::string> content;
        if (entry.new_text) content = std::string(entry.working_text);
        // The hint makes insertion cheap when entries arrive in path order.
        overlay.emplace_hint(overlay.end(), std::string(entry.path), std::move(content));
        return {};
      },
      fs, lock, record));
  return overlay;
}

}  // namespace wick
