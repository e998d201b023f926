// The --prefix of an import: a directory of spec files in the working copy.
#pragma once

#include <string_view>

#include "core/error.h"

namespace wick {

// Refuses, as a usage error, a prefix empty after trimming, holding a
// control character, "-", naming the working copy's root ("."), or below
// `.glimmerwick`, where the files would be the working copy's own records
// rather than spec files. Absolute and climbing prefixes are left to the
// path checks of the writer.
Status check_import_prefix(std::string_view prefix);

}  // namespace wick
