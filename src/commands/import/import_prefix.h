// The --prefix of an import: the directory of the layers in the working
// copy, below layers/.
#pragma once

#include <string>
#include <string_view>

#include "core/error.h"

namespace wick {

// The prefix as a spec path's directory part: its empty and "." parts
// dropped ("./layers//web/" is layers/web). Refused, as a usage error
// before anything is read: a prefix empty after trimming, "-", holding a
// control character or a backslash, absolute, with a ".." part anywhere,
// naming the working copy's root, below `.glimmerwick` (the working copy's
// own records) or with another part starting with a dot (which no spec
// path has), and one outside layers/, where the working copy takes no
// layer (inside another kind's directory, such as routes/, or outside
// them all).
Result<std::string> normalize_import_prefix(std::string_view prefix);

}  // namespace wick
