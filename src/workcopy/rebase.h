// The rebase of a working tree onto a new revision: which files change, which
// are three-way merged, and the conflict texts written into the files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "workcopy/spec_tree.h"

namespace wick {

struct RebaseOutcome {
  // Path order. New content to write, or nullopt to remove the file; paths
  // that keep their working content are not here.
  std::map<std::string, std::optional<std::string>> changes;
  // Paths whose new content holds conflict markers, in path order; each is
  // also a key of `changes`.
  std::vector<std::string> conflicts;
};

// Rebases the working tree from `base` onto `revision` (number
// `revision_number`, the label "r{}" of the revision side). A working file
// that counts as unchanged (same_spec_content) takes the revision's file; a
// file changed on both sides is merged by lines (merge_three_way).
RebaseOutcome rebase_working_tree(const SpecTree& base, const SpecTree& working, const SpecTree& revision,
                                  std::int64_t revision_number);

}  // namespace wick
