// HTTP header lists as the API client sees them: ordered (name, value) text
// pairs in which a name may occur more than once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wick {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// The value of the first header whose name equals `name` with ASCII letters
// compared without case (other bytes exactly); nullopt when there is none.
std::optional<std::string> find_header(const HeaderList& headers, std::string_view name);

}  // namespace wick
