// The whole overlay's `diff` texts in one call, as the tests compare them:
// the command itself builds them one entry at a time.
#pragma once

#include <string>

#include "core/json_fwd.h"
#include "workcopy/spec_tree.h"

namespace wick {

// The `diff --stat` text of every entry of the overlay (OverlayDiffSummary).
std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay);

// `diff` as JSON: one object per overlay entry, in path order:
// {change, path, unified}, where unified is the entry's `format_file_diff`
// with each invalid UTF-8 sequence replaced by U+FFFD.
Json diff_file_rows(const Overlay& overlay, const SpecTree& base);

}  // namespace wick
