/*
 * Checks every path for symbolic links, then stages each file's bytes in one AtomicFileBatch and
 * commits them together. Both entry points end in commit_file_batch, which looks for no links
 * itself, so their check must come first.
 */
#include "workcopy/testing/tree_file_batch.h"

#include <string>
#include <vector>

#include "core/testing/atomic_file_batch.h"
#include "workcopy/file_access.h"
#include "workcopy/file_context.h"
#include "workcopy/spec_tree_files.h"

namespace wick::testing {
namespace {

std::filesystem::path below(const std::filesystem::path& root, std::string_view spec_path) {
  return root / std::filesystem::path(std::string(spec_path));
}

// The batch write once the links on the way are checked.
Status commit_file_batch(const std::filesystem::path& root, std::span<const TreeFileWrite> files) {
  AtomicFileBatch batch;
  for (const TreeFileWrite& file : files) {
    const std::filesystem::path target = below(root, file.spec_path);
    WICK_TRY(make_directories(target.parent_path()));
    WICK_TRY(with_writing_context(batch.stage(target, file.bytes), target));
  }
  Status committed = batch.commit();
  // Where the batch names no failed target, its error goes up as it is, with no path added.
  if (!committed && batch.failed_target()) return writing_error(std::move(committed).error(), *batch.failed_target());
  return committed;
}

}  // namespace

Status write_tree_file_batch(const std::filesystem::path& root, std::span<const TreeFileWrite> files) {
  for (const TreeFileWrite& file : files) WICK_TRY(refuse_links_below(root, file.spec_path));
  return commit_file_batch(root, files);
}

Status write_tree_files(const std::filesystem::path& root, const Overlay& changes) {
  WICK_TRY(refuse_links_for_all(root, changes));
  std::vector<TreeFileWrite> writes;
  for (const auto& [path, content] : changes) {
    if (content) {
      // Views into `changes`, which must stay unaltered until the commit returns.
      writes.push_back({path, *content});
    } else {
      // Done at once, not staged with the writes: when a later step fails, the removals before it
      // stay done.
      WICK_TRY(remove_tree_file(root, path));
    }
  }
  return commit_file_batch(root, writes);
}

}  // namespace wick::testing
