// The order of catalog bundle versions, by which the highest bundle of an
// agent kind is chosen.
#pragma once

#include <string_view>

namespace wick {

// True when `a` ranks below `b`. Texts that read as semantic versions
// compare by version precedence, then by build metadata (digits by value,
// fewer leading zeros first; digits below other identifiers; none below
// some); every such text ranks above every text that does not read as a
// version; the others compare byte by byte, a prefix first. A strict weak
// order (in fact total on distinct texts), so sorting with it is defined.
bool bundle_version_less(std::string_view a, std::string_view b);

}  // namespace wick
