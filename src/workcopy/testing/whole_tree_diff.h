// The changes `diff` shows, worked out from whole trees in memory: the
// oracle that the file-by-file walk of a working copy is held to.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "workcopy/spec_tree.h"

namespace wick::testing {

// Every working file that is new or not the same as its base file (with its
// working bytes), and every base file the working tree lacks (no content).
Overlay diff_spec_trees(const SpecTree& base, const SpecTree& working);

// The overlay entries the filters select, each new content in canonical
// form where the file passes the offline checks; a file that fails them
// keeps its content as written. Deleted entries stay deleted.
Overlay diff_overlay(Overlay overlay, const std::set<std::string>& filters);

struct EntryTexts {
  std::string_view old_text;  // the base's file, empty when the base lacks it
  std::string_view new_text;  // the entry's content, empty when deleted
};

// The two texts of one overlay entry: views into `base` and `content`.
EntryTexts overlay_entry_texts(const SpecTree& base, const std::string& path,
                               const std::optional<std::string>& content);

}  // namespace wick::testing
