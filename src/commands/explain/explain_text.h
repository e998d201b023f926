// The text form of an explain answer: per setting, its effective value and
// the files that set it, the winner first.
#pragma once

#include <string>
#include <vector>

#include "commands/explain/explain_entry.h"

namespace wick {

// "path = value" and one "  ← source  (rank) value" line per step; an empty
// list gives the empty text.
std::string render_explain_text(const std::vector<ExplainEntry<ExplainStep>>& entries);

}  // namespace wick
