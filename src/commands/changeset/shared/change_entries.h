// The change entries a change-set submission sends for the working copy's
// changed files.
#pragma once

#include <vector>

#include "core/json_fwd.h"
#include "workcopy/spec_tree.h"

namespace wick {

// Appends {"path": ..., "content": ...} per changed file, in path byte
// order; the content is null for a file deleted in the working copy.
void append_change_entries(const Overlay& changes, std::vector<Json>& entries);

}  // namespace wick
