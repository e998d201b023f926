// Spec files travel as JSON strings, so a file whose bytes are not UTF-8
// cannot be sent; it is refused before the request that would carry it.
#pragma once

#include "core/error.h"
#include "workcopy/spec_tree.h"

namespace wick {

// Fails with "{path}: file is not UTF-8 text" for the first file, in path
// order, whose content is not valid UTF-8; deleted files pass.
Status require_utf8_contents(const Overlay& changes);

}  // namespace wick
