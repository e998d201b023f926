// The changes `diff` shows: the overlay entries its paths select, each new
// content in canonical form where the file passes the offline checks.
#pragma once

#include <set>
#include <string>

#include "workcopy/spec_tree.h"

namespace wick {

// A file that fails the checks keeps its content as written; its findings
// are dropped. Deleted entries stay deleted.
Overlay diff_overlay(Overlay overlay, const std::set<std::string>& filters);

}  // namespace wick
