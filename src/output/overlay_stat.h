// The summary that `diff --stat` prints for an overlay.
#pragma once

#include <string>

#include "output/spec_tree.h"

namespace wick {

// One line " {path} | +{added} -{removed}{note}" per entry (note " (deleted)"
// or " (added)"), then " {n} file(s) changed". Then, when two or more files
// made the very same edit (the same removed and added lines, trailing white
// space ignored), "repeated replacements:" with one group per such edit.
std::string format_overlay_diff(const SpecTree& base, const Overlay& overlay);

}  // namespace wick
