#include "workcopy/checkout.h"

#include <string>
#include <vector>

#include "workcopy/file_access.h"
#include "workcopy/spec_tree_files.h"

namespace wick {

Result<WorkingCopy> check_out_revision(const std::filesystem::path& dir, std::int64_t revision,
                                       const SpecTree& tree) {
  WICK_TRY(make_directories(dir));
  WICK_ASSIGN(SpecTree previous, scan_spec_tree(base_tree_dir(dir)));
  Overlay changes(tree.begin(), tree.end());
  for (const auto& [path, bytes] : previous) {
    if (!tree.contains(path)) changes.emplace(path, std::nullopt);
  }
  WICK_TRY(refuse_links_for_all(dir, changes));
  WICK_TRY(refuse_links_below(dir, kBaseInfoRelative));
  WICK_TRY(refuse_links_below(dir, kBaseTreeRelative));
  WICK_TRY(write_tree_files(dir, changes));
  WorkingCopy wc{dir, BaseInfo{revision, std::nullopt}};
  WICK_TRY(write_base_tree(wc, tree));
  WICK_TRY(write_base_info(wc));
  return wc;
}

}  // namespace wick
