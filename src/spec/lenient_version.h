// Agent version texts as people write them: "v8", "1.2", "1.2-rc.1".
#pragma once

#include <optional>
#include <string_view>

#include "spec/semantic_version.h"

namespace wick {

// Trims white space, strips leading lower-case 'v's and fills a missing
// minor or patch number with 0 (keeping a "-pre" or "+build" suffix);
// nothing when the text still is no semantic version.
std::optional<SemanticVersion> parse_lenient_version(std::string_view text);

}  // namespace wick
