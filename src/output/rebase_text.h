// The rebase of a working tree onto a new revision: which files change, which
// are three-way merged, and the conflict texts written into the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/spec_tree.h"

namespace wick {

// A three-way merge's text and the number of its conflicting hunks.
struct MergedText {
  std::string text;
  std::size_t conflicts = 0;
};

// The two operations of the working copy that the rebase decides with.
struct RebaseServices {
  // (base, working, revision, working label, revision label): merges by
  // lines, writing each conflicting hunk between conflict markers.
  std::function<MergedText(std::string_view, std::string_view, std::string_view, std::string_view,
                           std::string_view)>
      merge_three_way;
  // (path, working, base): true when the working file counts as unchanged,
  // byte for byte or through its canonical text.
  std::function<bool(std::string_view, std::string_view, std::string_view)> same_spec_content;
};

struct RebaseOutcome {
  // Path order. New content to write, or nullopt to remove the file; paths
  // that keep their working content are not here.
  std::map<std::string, std::optional<std::string>> changes;
  // Paths whose new content holds conflict markers, in path order; each is
  // also a key of `changes`.
  std::vector<std::string> conflicts;
};

// Rebases the working tree from `base` onto `revision` (number
// `revision_number`, the label "r{}" of the revision side).
RebaseOutcome rebase_working_tree(const SpecTree& base, const SpecTree& working,
                                  const SpecTree& revision, std::int64_t revision_number,
                                  const RebaseServices& services);

}  // namespace wick
