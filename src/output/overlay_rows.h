// The JSON rows of `status` and `diff`.
#pragma once

#include "core/json_fwd.h"
#include "output/spec_tree.h"

namespace wick {

// One object per overlay entry, in path order: {change, path}.
Json status_rows(const Overlay& overlay, const SpecTree& base);

// One object per overlay entry, in path order: {change, path, unified}, where
// unified is the entry's `format_file_diff`.
Json diff_file_rows(const Overlay& overlay, const SpecTree& base);

}  // namespace wick
